# Cross build for 32-bit Windows (the deliverable) with Debian's mingw-w64 posix-thread compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# pugixml, libxml2, utf8proc and SQLite built for this target by scripts/third_party.sh (in
# TX_THIRD_PARTY_DIR/mingw-i686, by default build/third_party/mingw-i686), zlib from Debian's package.
set(TX_TARGET mingw-i686)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_prefix.cmake)
set(CMAKE_FIND_ROOT_PATH ${TX_THIRD_PARTY_PREFIX} /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Large address aware: 64-bit Windows then gives the 32-bit programs 4 GB of address space, not 2.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--large-address-aware")
