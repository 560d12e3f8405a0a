# Windows resources made at build time: morvane_add_windows_resources(<target>) gives an executable
# the application icon (made from the pixels of src/res by a program that runs on the build machine),
# the application manifest and a version resource carrying project(VERSION).
enable_language(RC)

set(_morvane_windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(_morvane_icon_dir ${PROJECT_BINARY_DIR}/windows-icon)
set(MORVANE_WINDOWS_ICON ${_morvane_icon_dir}/morvane.ico CACHE INTERNAL "The application icon for Explorer")

# The icon maker is a host program. When cross-compiling, the target compiler cannot build it, so
# the build machine's own compiler does, from the same sources.
if(CMAKE_CROSSCOMPILING)
  find_program(MORVANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(_morvane_icon_maker ${PROJECT_BINARY_DIR}/host/morvane_make_windows_icon)
  set(_morvane_icon_maker_sources
    ${_morvane_windows_dir}/icons/make_windows_icon.cpp
    ${_morvane_windows_dir}/icons/ico_writer.cpp
    ${PROJECT_SOURCE_DIR}/packaging/linux/icons/icon_scale.cpp
    ${PROJECT_SOURCE_DIR}/src/res/resources.cpp)
  add_custom_command(OUTPUT ${_morvane_icon_maker}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
    COMMAND ${MORVANE_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_BINARY_DIR}/generated
            -I${_morvane_windows_dir}/icons -I${PROJECT_SOURCE_DIR}/packaging/linux/icons
            ${_morvane_icon_maker_sources} -o ${_morvane_icon_maker}
    DEPENDS ${_morvane_icon_maker_sources} ${PROJECT_BINARY_DIR}/generated/res/version.h
    COMMENT "Building the icon maker for the build machine"
    VERBATIM)
else()
  # packaging/windows defines it.
  set(_morvane_icon_maker morvane_make_windows_icon)
endif()

add_custom_command(OUTPUT ${_morvane_icon_dir}/morvane.ico ${_morvane_icon_dir}/morvane_icon.rc
  COMMAND ${_morvane_icon_maker} ${_morvane_icon_dir}
  DEPENDS ${_morvane_icon_maker}
  COMMENT "Making the Windows icon from the application icon"
  VERBATIM)
add_custom_target(morvane_windows_icon DEPENDS ${_morvane_icon_dir}/morvane.ico)

# FILEVERSION wants four numbers.
set(_morvane_version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
set(_morvane_version_numbers)
foreach(_part IN LISTS _morvane_version_parts)
  if(_part STREQUAL "")
    set(_part 0)
  endif()
  list(APPEND _morvane_version_numbers ${_part})
endforeach()
list(JOIN _morvane_version_numbers "," MORVANE_RC_VERSION_COMMAS)
list(JOIN _morvane_version_numbers "." MORVANE_RC_VERSION_DOTS)

# morvane_add_windows_resources(<target>): a GUI program (WIN32_EXECUTABLE) or a console one.
function(morvane_add_windows_resources target)
  get_target_property(_gui ${target} WIN32_EXECUTABLE)
  get_target_property(MORVANE_RC_NAME ${target} OUTPUT_NAME)
  if(NOT MORVANE_RC_NAME)
    set(MORVANE_RC_NAME ${target})
  endif()
  set(MORVANE_RC_FILE ${MORVANE_RC_NAME}.exe)
  if(_gui)
    set(MORVANE_RC_DESCRIPTION "Morvane: look inside 32-bit Windows PE files")
  else()
    set(MORVANE_RC_DESCRIPTION "Morvane command line: look inside 32-bit Windows PE files")
  endif()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(MORVANE_RC_MANIFEST ${_dir}/${MORVANE_RC_NAME}.manifest)
  set(MORVANE_RC_ICON ${_morvane_icon_dir}/morvane_icon.rc)
  configure_file(${_morvane_windows_dir}/morvane.manifest.in ${MORVANE_RC_MANIFEST} @ONLY)
  configure_file(${_morvane_windows_dir}/resources.rc.in ${_dir}/${MORVANE_RC_NAME}.rc @ONLY)
  target_sources(${target} PRIVATE ${_dir}/${MORVANE_RC_NAME}.rc)
  set_source_files_properties(${_dir}/${MORVANE_RC_NAME}.rc PROPERTIES
    OBJECT_DEPENDS "${_morvane_icon_dir}/morvane.ico;${_morvane_icon_dir}/morvane_icon.rc;${MORVANE_RC_MANIFEST}")
  add_dependencies(${target} morvane_windows_icon)
endfunction()
