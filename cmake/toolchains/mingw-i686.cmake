# 32-bit Windows executables from Linux: cmake --preset mingw-x86
# They cannot run on the build machines (no 32-bit Wine there): built and inspected only.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MORVANE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
