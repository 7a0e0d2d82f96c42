# Build for 64-bit Windows; the tests run under wine. Use:
#   cmake -S . -B build-win64 -G Ninja --toolchain cmake/toolchains/mingw64.cmake
set(BRISKOLE_WINDOWS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# Debian's loader for 64-bit programs.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
