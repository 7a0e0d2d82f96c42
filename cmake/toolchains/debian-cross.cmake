# What the cross builds share: Debian's cross compilers for the triple
# BRISKOLE_CROSS_TRIPLE, the target's own libraries and headers only, and
# the tests run under the emulator CMAKE_CROSSCOMPILING_EMULATOR. Included
# by aarch64.cmake, armhf.cmake and s390x.cmake after they set both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BRISKOLE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BRISKOLE_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${BRISKOLE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
