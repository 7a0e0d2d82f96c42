# Cross build for 32-bit ARM with hardware floating point (armhf) with
# Debian's cross compilers; the tests run under qemu-user. Use:
#   cmake -S . -B build-armhf -G Ninja --toolchain cmake/toolchains/armhf.cmake
set(BRISKOLE_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
