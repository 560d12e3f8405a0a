# 64-bit Windows executables from Linux: cmake --preset mingw-x64
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The tests run under Wine (64-bit): /usr/bin/wine (package wine) starts Debian's wine64 loader.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
