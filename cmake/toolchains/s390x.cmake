# Cross build for big-endian IBM Z (s390x) with Debian's cross compilers;
# the tests run under qemu-user. Use:
#   cmake -S . -B build-s390x -G Ninja --toolchain cmake/toolchains/s390x.cmake
set(BRISKOLE_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
