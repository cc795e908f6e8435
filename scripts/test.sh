#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the native unit and end-to-end
# tests, then the Windows builds with their tests under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}"

build="$root/build/linux"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTX_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2)

bash "$root/scripts/windows_tests.sh" "$build"
