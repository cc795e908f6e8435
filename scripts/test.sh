#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the native unit and end-to-end
# tests (plainly and under the sanitizers), the readable results in headless Chromium, hostile
# inputs and kills against the real program, the cluster program, the fuzzers for a bounded time;
# alongside these, the cross builds: the same sources built 32-bit (-m32 -static, the deliverable's
# width) and the Windows deliverable (i686), whose tests under Wine follow there; the 32-bit unit
# and end-to-end tests run once their build is made. Every section runs; the script fails if any of them failed,
# and ends with each section's time. FUZZ_SECONDS sets the time per fuzzer (6 s by default).
#
# On a machine that cannot run 32-bit code, the 32-bit Linux programs run under qemu-i386 and the
# Windows tests run the x86_64 build of the same code under wine64; the script says so.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"

started=$SECONDS
ensure_packages "${I686_PACKAGES[@]}" || exit 1
if runs_32bit_code; then
  native32=1
  flavour_packages=("${WINDOWS_BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}")
else
  native32=0
  echo "This machine cannot run 32-bit code: the 32-bit programs run under qemu-i386, and the Windows"
  echo "tests run the x86_64 build of the same code under wine64 (the i686 deliverable is only built)."
  flavour_packages=("${I686_EMULATOR_PACKAGES[@]}" "${WINDOWS_BUILD_PACKAGES[@]}" "${WINE64_PACKAGES[@]}")
fi
packages=("${NATIVE_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${I686_PACKAGES[@]}" "${THIRD_PARTY_PACKAGES[@]}"
  "${BROWSER_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${flavour_packages[@]}")
ensure_packages "${packages[@]}" || exit 1
# Said now, by name, rather than by a study that fails later for want of it.
check_test_programs "$root" "${packages[@]}" || exit 1
setup_seconds=$((SECONDS - started))

# TX_LINUX_BUILD, TX_ASAN_BUILD and TX_I686_BUILD choose other build folders (TX_WIN32_BUILD and
# TX_WIN64_BUILD those of scripts/windows_tests.sh).
build="${TX_LINUX_BUILD:-$root/build/linux}"
asan="${TX_ASAN_BUILD:-$root/build/asan}"
i686="${TX_I686_BUILD:-$root/build/linux-i686}"

# The processor time the script's finished children took, in whole seconds: beside a section's
# wall time it tells a section that waits from one that computes (on two cores, at most twice).
times_file="$(mktemp)"
# Sets cpu_seconds; called as it is, not in $(...), whose subshell would count none of the
# script's children.
children_cpu() {
  local user sys
  times >"$times_file"
  read -r user sys < <(tail -1 "$times_file")
  cpu_seconds=$(awk -v u="$user" -v s="$sys" 'function secs(t,  m) { m = t; sub(/m.*/, "", m); sub(/^[0-9]*m/, "", t); sub(/s$/, "", t); return m * 60 + t }
    BEGIN { printf "%d", secs(u) + secs(s) }')
}

failed_sections=()
timings=("$(printf '%6d s %8s  %s' "$setup_seconds" "" "Packages and the programs the tests start")")
section() {
  local name="$1" begin=$SECONDS cpu_begin status=0
  children_cpu
  cpu_begin=$cpu_seconds
  shift
  echo
  echo "===== $name"
  "$@" || status=$?
  children_cpu
  local took=$((SECONDS - begin)) cpu=$((cpu_seconds - cpu_begin))
  if [ "$status" -eq 0 ]; then
    echo "----- ok: $name ($took s)"
    timings+=("$(printf '%6d s %6d s  %s' "$took" "$cpu" "$name")")
  else
    echo "----- FAILED: $name ($took s)"
    timings+=("$(printf '%6d s %6d s  %s (FAILED)' "$took" "$cpu" "$name")")
    failed_sections+=("$name")
  fi
  return $status
}
not_run() {
  echo
  echo "===== $1: not run, $2"
  failed_sections+=("$1 (not run)")
  timings+=("$(printf '%6s s %6s s  %s (not run)' "-" "-" "$1")")
}

# The test trees are optimised as the default build is, without its debug information, which
# takes a third of their build time; each compiles its files a batch at a time (a unity build),
# which halves the time their shared headers take.
unity=(-DCMAKE_UNITY_BUILD=ON)
optimised=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "${unity[@]}" "${TEST_CODE_CMAKE[@]}")

# The native build is the reference of the Windows tests, which run alongside: they wait for
# native_built to say "ok" or "failed". The 32-bit tests wait for i686_built the same way.
native_built="$(mktemp -u)"
i686_built="$(mktemp -u)"
native_tests() {
  if ! { cmake -S "$root" -B "$build" -G Ninja "${optimised[@]}" -DTX_BUILD_TESTS=ON >/dev/null &&
    cmake --build "$build" -j2; }; then
    echo failed >"$native_built"
    return 1
  fi
  echo ok >"$native_built"
  (cd "$build" && ctest --output-on-failure -j2)
}

# Waits for a build's word in FILE; true when it was built. The cross builds' shell may end
# without one.
wait_for_build() {
  while [ ! -s "$1" ]; do
    kill -0 "$$" 2>/dev/null || return 1  # the script itself has gone
    if [ "$1" = "$i686_built" ] && ! kill -0 "$cross_pid" 2>/dev/null; then
      [ -s "$1" ] || return 1
    fi
    sleep 2
  done
  [ "$(cat "$1")" = ok ]
}

# One tree for the unit tests under ASan and UBSan and for the fuzz harnesses (scripts/fuzz.sh).
sanitizer_tests() {
  cmake -S "$root" -B "$asan" -G Ninja "${SANITIZER_CMAKE[@]}" -DTX_BUILD_TESTS=ON >/dev/null &&
    cmake --build "$asan" -j2 &&
    (cd "$asan" && ctest --output-on-failure -j2)
}

# The 32-bit programs run as they are where the machine can; under qemu-i386 otherwise.
i686_run=()
[ "$native32" -eq 1 ] || i686_run=(qemu-i386)
i686_how="${i686_run[*]:-directly}"

i686_build() {
  local emulator=()
  [ "$native32" -eq 1 ] || emulator=(-DTX_I686_EMULATOR=qemu-i386)
  cmake -S "$root" -B "$i686" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i686.cmake" \
    "${optimised[@]}" -DTX_BUILD_TESTS=ON "${emulator[@]}" >/dev/null &&
    cmake --build "$i686" -j2
}

# ctest starts every test program (through the emulator when there is one). Unit test programs
# that ctest does not list (a cross build may leave them to another runner) are run here.
i686_unit_tests() {
  local listed program status=0
  (cd "$i686" && ctest --output-on-failure -j2 --timeout 900) || status=1
  listed="$(cd "$i686" && ctest -N -V 2>/dev/null)"
  while IFS= read -r program; do
    grep -qF "/$(basename "$program")\"" <<<"$listed" && continue
    echo "--- $(basename "$program") (not listed by ctest), $i686_how"
    timeout -k 10 900 "${i686_run[@]}" "$program" --gtest_brief=1 || status=1
  done < <(find "$i686" -type f -name '*_tests' -perm -u+x | sort)
  return $status
}

# The end-to-end runner is a native program; it starts the 32-bit txcollusion through TX_PROGRAM.
i686_e2e_tests() {
  local runner
  for runner in "$build/tests/e2e/txcollusion_e2e" "$build/tests/txcollusion_e2e" ""; do
    [ -x "$runner" ] && break
  done
  [ -n "$runner" ] || { echo "no native txcollusion_e2e in $build"; return 1; }
  local program
  program="$(printf '%q' "$i686/collusion/txcollusion")"
  [ "$native32" -eq 1 ] || program="qemu-i386 $program"
  TX_PROGRAM="timeout -k 5 300 $program" timeout -k 10 1800 "$runner"
}

# The cross builds (the third-party libraries, the 32-bit Linux tree, the Windows programs) need
# nothing of the native sections, so they are made alongside them, in a shell of their own whose
# output waits in a file, and the Windows tests run there too once the native reference is built:
# they take the processor time that the native tests leave (a test that waits on a browser, a kill,
# MPI or Wine uses less than the two cores), which is a quarter of the run.
cross_targets=(linux-i686 mingw-i686)
[ "$native32" -eq 1 ] || cross_targets+=(mingw-x86_64)
cross_log="$(mktemp)"
cross_state="$(mktemp)"
trap 'rm -f "$times_file" "$cross_log" "$cross_state" "$native_built" "$i686_built"' EXIT
cross_builds() {
  timings=()
  failed_sections=()
  times_file="$(mktemp)"  # this shell's own, for children_cpu
  # pugixml, libxml2, utf8proc and SQLite for every cross target, from Debian's sources.
  section "Third-party libraries for the cross builds (scripts/third_party.sh ${cross_targets[*]})" \
    bash "$root/scripts/third_party.sh" "${cross_targets[@]}"
  local third_party_ok=$? i686_ok=1 windows_ok=1
  if [ "$third_party_ok" -eq 0 ]; then
    section "32-bit Linux build, -m32 -static ($i686)" i686_build
    i686_ok=$?
  fi
  if [ "$i686_ok" -eq 0 ]; then echo ok >"$i686_built"; else echo failed >"$i686_built"; fi
  if [ "$third_party_ok" -eq 0 ]; then
    section "Windows builds (scripts/windows_tests.sh --build-only)" bash "$root/scripts/windows_tests.sh" --build-only
    windows_ok=$?
  fi
  if [ "$windows_ok" -ne 0 ]; then
    not_run "Windows tests" "the Windows builds were not made"
  elif ! wait_for_build "$native_built"; then
    not_run "Windows tests" "the native build failed"
  else
    section "Windows: the deliverable's tests under Wine" bash "$root/scripts/windows_tests.sh" --tests-only "$build"
  fi
  {
    declare -p timings failed_sections | sed 's/^declare -a timings=/cross_timings=/; s/^declare -a failed_sections=/cross_failed=/'
  } >"$cross_state"
  rm -f "$times_file"
}
cross_builds >"$cross_log" 2>&1 &
cross_pid=$!
echo
echo "===== Cross builds and the Windows tests started alongside (third-party libraries, 32-bit Linux, Windows); their output follows the native sections"

section "Native build and tests ($build)" native_tests
native_ok=$?
if [ "$native_ok" -eq 0 ]; then
  section "Readable results in headless Chromium" bash "$root/tests/browser/run_browser_tests.sh" "$build"
  section "A class: the planted collusion against the template" python3 "$root/tests/class/check_class.py" "$build"
  section "Hostile inputs, two runs at once and kills" bash "$root/scripts/hostile_tests.sh" \
    "$build/collusion/txcollusion"
  section "txcollusion-mpi: 1, 2 and 4 processes and two hosts against one process" \
    bash "$root/scripts/mpi_tests.sh" "$build"
fi
section "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer ($asan)" sanitizer_tests
section "Fuzzing under ASan and UBSan (${FUZZ_SECONDS:-6} s per harness)" env TX_FUZZ_BUILD="$asan" \
  bash "$root/scripts/fuzz.sh"

# The 32-bit tests run once their build is made, while the Windows ones may still be going on.
if wait_for_build "$i686_built"; then
  section "32-bit unit tests, $i686_how" i686_unit_tests
  if [ "$native_ok" -eq 0 ]; then
    section "32-bit end-to-end studies, $i686_how, native expectations" i686_e2e_tests
  else
    not_run "32-bit end-to-end studies" "the native build failed"
  fi
else
  not_run "32-bit unit and end-to-end tests" "the 32-bit build was not made"
fi

waited=$SECONDS
wait "$cross_pid"
echo
echo "===== Cross builds and Windows tests, alongside (waited $((SECONDS - waited)) s for them)"
cat "$cross_log"
cross_timings=()
cross_failed=()
if [ -s "$cross_state" ]; then
  source "$cross_state"
else
  cross_failed=("Cross builds and Windows tests (ended without a word)")
fi
for line in "${cross_timings[@]}"; do timings+=("$line, alongside"); done
failed_sections+=("${cross_failed[@]}")

echo
echo "Time per section (wall, then processor time of its programs; the shell of the sections marked"
echo "alongside is counted once more in the section it ended in, if it ended in one):"
printf '%s\n' "${timings[@]}"
if [ ${#failed_sections[@]} -eq 0 ]; then
  echo "All test sections passed ($SECONDS s)"
  exit 0
fi
echo "Failed sections ($SECONDS s):"
printf '  %s\n' "${failed_sections[@]}"
exit 1
