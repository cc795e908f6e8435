#!/usr/bin/env bash
# Builds txcollusion and runs the bundled example study in a fresh copy under build/example-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target txcollusion -j2

run="$root/build/example-run"
rm -rf "$run"
cp -r "$root/example" "$run"
# The program writes into existing folders only.
mkdir -p "$run/out/vocabularies" "$run/out/reports" "$run/out/html"
cd "$run"
status=0
"$build/collusion/txcollusion" study.cfg || status=$?
echo
echo "Exit status: $status"
echo "Reports:      $run/out/reports"
echo "Vocabularies: $run/out/vocabularies"
echo "Run log:      $run/out/log.log"
echo "Summary:      $run/out/summary.csv"
echo "Open in a browser: $run/out/html/index.html"
echo
echo "--- out/summary.csv (most similar first)"
tr -d '\r' < out/summary.csv
exit "$status"
