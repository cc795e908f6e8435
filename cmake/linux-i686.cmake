# 32-bit Linux build of the native sources (the deliverable's width): txcollusion static, so that it
# runs without any i386 libraries installed, the test programs against g++-multilib's 32-bit C and
# C++ libraries (static, GoogleTest's result streaming would have the linker warn of getaddrinfo).
# They run directly where the kernel runs 32-bit code, as machines of this kind do, else under
# qemu-i386 (-DTX_I686_EMULATOR=qemu-i386 has ctest start every program through it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(TX_STATIC_PROGRAM ON)
# binfmt_misc is not relied upon: with an emulator, every 32-bit program is started through it.
if(TX_I686_EMULATOR)
  find_program(TX_I686_EMULATOR_PATH ${TX_I686_EMULATOR} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TX_I686_EMULATOR_PATH})
endif()
# pugixml, libxml2, utf8proc and SQLite built for this target by scripts/third_party.sh (in
# TX_THIRD_PARTY_DIR/linux-i686, by default build/third_party/linux-i686), searched before the
# system's folders, which hold the host's 64-bit ones; zlib is lib32z1-dev's /usr/lib32/libz.a.
set(TX_TARGET linux-i686)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_prefix.cmake)
list(PREPEND CMAKE_PREFIX_PATH ${TX_THIRD_PARTY_PREFIX})
