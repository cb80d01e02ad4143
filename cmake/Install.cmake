# cmake --install. The prefix decides where the modules and korvel-host go:
# - A prefix given when configuring (CMAKE_INSTALL_PREFIX) or to `cmake --install --prefix DIR`:
#   DIR/lib/clap/Korvel.clap, DIR/lib/vst3/Korvel.vst3 and DIR/bin/korvel-host, below $DESTDIR when
#   that is set (packagers).
# - No prefix: the prefix is "~", a user install into the home of whoever runs the install (HOME is
#   read then, not when configuring): ~/.clap, ~/.vst3 (the folders hosts scan for one user) and
#   ~/.local/bin. With $DESTDIR set, "~" stands for /usr/local, the conventional staged tree.
# korvel-host finds the module it was installed with (tools/korvel-host/ModulePath.cpp).
# `cmake --install --strip` strips the installed modules and korvel-host, as it would targets installed
# by install(TARGETS); the destinations here are only known at install time, hence the install code.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  # A string, not a path: CMake would expand a path's "~" now, for the configuring user.
  set(CMAKE_INSTALL_PREFIX "~" CACHE STRING "Install prefix; ~ installs for the user who runs the install" FORCE)
endif()

install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "~" AND "$ENV{DESTDIR}" STREQUAL "")
    if(NOT "$ENV{HOME}" MATCHES "^/")
      message(FATAL_ERROR "HOME names no absolute folder: give an install prefix (cmake --install BUILD --prefix DIR)")
    endif()
    set(korvel_clap_dir "$ENV{HOME}/.clap")
    set(korvel_vst3_dir "$ENV{HOME}/.vst3")
    set(korvel_bin_dir "$ENV{HOME}/.local/bin")
  else()
    set(korvel_root "${CMAKE_INSTALL_PREFIX}")
    if(korvel_root STREQUAL "~")
      set(korvel_root "/usr/local")
    endif()
    set(korvel_clap_dir "${korvel_root}/lib/clap")
    set(korvel_vst3_dir "${korvel_root}/lib/vst3")
    set(korvel_bin_dir "${korvel_root}/bin")
  endif()
  # korvel_strip(FILE): strips the installed FILE (below DESTDIR) under cmake --install --strip.
  function(korvel_strip file)
    if(CMAKE_INSTALL_DO_STRIP AND NOT korvel_strip_tool STREQUAL "")
      execute_process(COMMAND "${korvel_strip_tool}" "$ENV{DESTDIR}${file}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not strip $ENV{DESTDIR}${file}")
      endif()
    endif()
  endfunction()
]])
install(CODE "set(korvel_strip_tool \"${CMAKE_STRIP}\")")
if(TARGET Korvel_clap)
  install(CODE [[file(INSTALL DESTINATION "${korvel_clap_dir}" TYPE MODULE FILES "$<TARGET_FILE:Korvel_clap>")
                 korvel_strip("${korvel_clap_dir}/$<TARGET_FILE_NAME:Korvel_clap>")]])
endif()
if(TARGET Korvel_vst3)
  # The whole bundle, two folders above the library: Korvel.vst3/Contents/x86_64-linux/Korvel.so.
  get_target_property(korvel_vst3_library_dir Korvel_vst3 LIBRARY_OUTPUT_DIRECTORY)
  cmake_path(GET korvel_vst3_library_dir PARENT_PATH korvel_vst3_bundle)
  cmake_path(GET korvel_vst3_bundle PARENT_PATH korvel_vst3_bundle)
  cmake_path(GET korvel_vst3_bundle PARENT_PATH korvel_vst3_bundle_dir)
  cmake_path(RELATIVE_PATH korvel_vst3_library_dir BASE_DIRECTORY "${korvel_vst3_bundle_dir}")
  install(CODE "file(INSTALL DESTINATION \"\${korvel_vst3_dir}\" TYPE DIRECTORY USE_SOURCE_PERMISSIONS
                     FILES \"${korvel_vst3_bundle}\")
                korvel_strip(\"\${korvel_vst3_dir}/${korvel_vst3_library_dir}/$<TARGET_FILE_NAME:Korvel_vst3>\")")
endif()
if(TARGET korvel-host)
  install(CODE [[file(INSTALL DESTINATION "${korvel_bin_dir}" TYPE EXECUTABLE FILES "$<TARGET_FILE:korvel-host>")
                 korvel_strip("${korvel_bin_dir}/$<TARGET_FILE_NAME:korvel-host>")]])
endif()
