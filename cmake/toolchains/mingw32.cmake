# Build for 32-bit Windows (x86, for the old machines many boards run on);
# the tests run under 32-bit wine (wine32). Use:
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/toolchains/mingw32.cmake
set(BRISKOLE_WINDOWS_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
# Debian's loader for 32-bit programs.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
