# The about box's revision and date come from the checkout: a header written at configure time and
# again on every build (cmake/SourceRevision.cmake rewrites it only when HEAD moved).
find_package(Git QUIET)
set(KORVEL_REVISION_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/SourceRevision.cmake)
set(KORVEL_REVISION_HEADER ${CMAKE_BINARY_DIR}/generated/revision/SourceRevision.h)
set(revision_command ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${KORVEL_REVISION_HEADER}
                     -DGIT=${GIT_EXECUTABLE} -P ${KORVEL_REVISION_SCRIPT})
execute_process(COMMAND ${revision_command})
add_custom_target(korvel_source_revision COMMAND ${revision_command} BYPRODUCTS ${KORVEL_REVISION_HEADER} VERBATIM)
add_dependencies(korvel_product korvel_source_revision)
target_include_directories(korvel_product PRIVATE ${CMAKE_BINARY_DIR}/generated)
