# Build for 32-bit Windows (x86, for the old machines many boards run on)
# with Debian's mingw-w64 compilers of the posix thread model (GoogleTest
# needs it); the tests run under 32-bit wine (wine32). Use:
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/toolchains/mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's loader for 32-bit programs; a WINEPREFIX of its own keeps the
# tests away from the user's.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
