# CLI11 and nlohmann/json are header-only. A cross build cannot use the host's CMake packages (they
# point at /usr/include, where the host's C library headers would shadow the target's), so it gets
# the same two header trees through a folder of links that holds nothing else.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()

set(_morvane_header_root ${CMAKE_BINARY_DIR}/header-only-deps)
foreach(_tree CLI nlohmann)
  if(NOT EXISTS /usr/include/${_tree})
    message(FATAL_ERROR "/usr/include/${_tree} not found: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(MAKE_DIRECTORY ${_morvane_header_root})
  file(CREATE_LINK /usr/include/${_tree} ${_morvane_header_root}/${_tree} SYMBOLIC)
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${_morvane_header_root})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_morvane_header_root})
