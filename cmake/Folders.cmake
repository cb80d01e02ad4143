# Each library is made of whole folders: a new .cpp file in a folder joins its library on the
# next configure (CONFIGURE_DEPENDS re-globs on every build).
set(KORVEL_EMPTY_SOURCE ${CMAKE_BINARY_DIR}/korvel_empty.cpp)
file(WRITE ${KORVEL_EMPTY_SOURCE} "// placeholder for a library whose folders hold no sources yet\n")

function(korvel_glob out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(korvel_library name)
  korvel_glob(sources ${ARGN})
  if(NOT sources)
    set(sources ${KORVEL_EMPTY_SOURCE})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
