# The build's compile commands treat warnings as errors exactly when it was configured with
# KORVEL_WERROR=ON: a plain build (the option off) must build on a compiler that warns more.
# Usage: cmake -DCOMMANDS=BUILD/compile_commands.json -DWERROR=ON|OFF -P werror_test.cmake
file(READ "${COMMANDS}" commands)
# Read as JSON: a command holds escaped quotes (-DKORVEL_SOURCE_DIR=\"...\"), which a pattern on the
# raw text would cut short.
string(JSON total LENGTH "${commands}")
set(with_werror 0)
if(total GREATER 0)
  math(EXPR last "${total} - 1")
  foreach(i RANGE ${last})
    string(JSON command GET "${commands}" ${i} command)
    if(" ${command} " MATCHES " -Werror ")
      math(EXPR with_werror "${with_werror} + 1")
    endif()
  endforeach()
endif()
if(total EQUAL 0)
  message(FATAL_ERROR "no compile command in ${COMMANDS}")
endif()
if(WERROR)
  set(expected ${total})
else()
  set(expected 0)
endif()
if(NOT with_werror EQUAL expected)
  message(FATAL_ERROR "KORVEL_WERROR is ${WERROR}, yet ${with_werror} of ${total} compile commands have -Werror")
endif()
message(STATUS "KORVEL_WERROR ${WERROR}: -Werror in ${with_werror} of ${total} compile commands")
