#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the native unit and end-to-end
# tests (plainly and under the sanitizers), then the Windows builds with their tests under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}"

build="$root/build/linux"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTX_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2)

# The same tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
asan="$root/build/asan"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTX_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
cmake --build "$asan" -j2
(cd "$asan" && ctest --output-on-failure -j2)

bash "$root/scripts/windows_tests.sh" "$build"
