# What the Windows builds share: Debian's mingw-w64 compilers of the posix
# thread model (GoogleTest needs it) for the triple BRISKOLE_WINDOWS_TRIPLE,
# the target's own libraries and headers only, and the tests run under the
# wine loader CMAKE_CROSSCOMPILING_EMULATOR (a WINEPREFIX of its own keeps
# them away from the user's). Included by mingw64.cmake and mingw32.cmake
# after they set those and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${BRISKOLE_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRISKOLE_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRISKOLE_WINDOWS_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BRISKOLE_WINDOWS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
