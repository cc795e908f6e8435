#!/usr/bin/env bash
# Builds the libFuzzer harnesses under fuzz/ with clang (ASan and UBSan) in build/fuzz (or in
# TX_FUZZ_BUILD, the sanitizer tree of scripts/test.sh, whose libraries they share), runs every
# committed regression and seed input once, then fuzzes each harness for FUZZ_SECONDS (6 by
# default) from the committed seeds with its dictionary. Prints the executions per harness; a
# crash fails the script and leaves its input under build/fuzz/crashes/ (commit it to
# fuzz/regressions/<harness>/ once fixed). FUZZ_HARNESSES picks some: FUZZ_HARNESSES="lists keyvalue".
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${FUZZ_PACKAGES[@]}" cmake ninja-build || exit 1

seconds="${FUZZ_SECONDS:-6}"
build="${TX_FUZZ_BUILD:-$root/build/fuzz}"
harnesses=(${FUZZ_HARNESSES:-keyvalue lists preproc vocabulary similarity csv study rtf zip officetext html})

# A tree of its own builds no tests; the sanitizer tree keeps its own.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DTX_BUILD_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja "${SANITIZER_CMAKE[@]}" "${tests[@]}" >/dev/null &&
  cmake --build "$build" -j2 --target "${harnesses[@]/#/fuzz_}" || { echo "fuzz build failed"; exit 1; }

failed=0
summary=()
for name in "${harnesses[@]}"; do
  program="$build/fuzz/fuzz_$name"
  echo "===== fuzz_$name"
  # Regressions and seeds first: each must pass as it is.
  inputs=()
  while IFS= read -r -d '' input; do inputs+=("$input"); done < <(
    find "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name" -type f ! -name .keep -print0 2>/dev/null)
  if [ ${#inputs[@]} -gt 0 ] && ! "$program" "${inputs[@]}" >"$build/$name.replay.log" 2>&1; then
    echo "FAILED: a committed input of $name (see $build/$name.replay.log)"
    failed=1
    summary+=("$name: committed input failed")
    continue
  fi
  # The committed seeds stay as they are; the run grows its own copy.
  work="$build/corpus/$name"
  mkdir -p "$work" "$build/crashes"
  cp -n "$root/fuzz/corpus/$name/"* "$work/" 2>/dev/null
  dict=()
  [ -f "$root/fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
  "$program" "$work" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" >"$build/$name.log" 2>&1
  status=$?
  executions="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$')"
  if [ $status -ne 0 ]; then
    echo "FAILED: fuzz_$name found a fault (see $build/$name.log and $build/crashes/)"
    tail -20 "$build/$name.log"
    failed=1
    summary+=("$name: FAILED after ${executions:-?} executions")
  else
    summary+=("$name: ${executions:-?} executions in ${seconds} s, ${#inputs[@]} committed inputs replayed")
  fi
done
echo
printf '%s\n' "${summary[@]}"
[ $failed -eq 0 ] && echo "fuzzing: all harnesses passed" || echo "fuzzing: FAILED"
exit $failed
