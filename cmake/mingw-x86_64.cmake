# Cross build for 64-bit Windows (the same code, run under Wine for tests) with Debian's mingw-w64 posix-thread compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# pugixml, libxml2, utf8proc and SQLite built for this target by scripts/third_party.sh (in
# TX_THIRD_PARTY_DIR/mingw-x86_64, by default build/third_party/mingw-x86_64), zlib from Debian's package.
set(TX_TARGET mingw-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_prefix.cmake)
set(CMAKE_FIND_ROOT_PATH ${TX_THIRD_PARTY_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
