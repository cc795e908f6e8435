#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: preprocessing and extraction throughput (MB/s)
# and the time of a mode-3 study of 300 documents.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}" libbenchmark-dev

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF -DTX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target txcollusion_bench -j2
"$build/bench/txcollusion_bench" "$@"
