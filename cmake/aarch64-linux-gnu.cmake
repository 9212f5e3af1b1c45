# Cross build for 64-bit ARM Linux with Debian's GNU toolchain:
#   cmake -S . -B build-aarch64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# gives libkestrum.so and libmarlux.so in build-aarch64/lib and the vector
# checker in build-aarch64/bin, which run under qemu-user:
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/bin/conformance_check \
#                tests/conformance/vectors.txt
# The floating-point flags come from the numeric_flags target, as on x86-64;
# -ffp-contract=off matters most here, where fused multiply-adds are part of
# the base instruction set.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_triple aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${_triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_triple}-g++ REQUIRED)
set(CMAKE_OBJDUMP ${_triple}-objdump CACHE FILEPATH "objdump of the toolchain")

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs of the build run through the emulator, with the target's system
# libraries as their root.
find_program(KESTRUM_QEMU_AARCH64 qemu-aarch64)
if(KESTRUM_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRUM_QEMU_AARCH64} -L /usr/${_triple})
endif()
