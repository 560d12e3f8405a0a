# 64-bit Windows executables from Linux: cmake --preset mingw-x64
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The tests run under Wine's 64-bit loader, through the script that picks it (Debian's `wine` would
# take the 32-bit one when wine32 is installed).
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine.sh ABSOLUTE)
