#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the native unit and end-to-end
# tests (plainly and under the sanitizers), the readable results in headless Chromium, hostile
# inputs and kills against the real program, the fuzzers for a bounded time, the same sources built
# 32-bit (-m32 -static, the deliverable's width) with their unit and end-to-end tests under
# qemu-i386, then the Windows builds with their tests under Wine. Every section runs; the script
# fails if any of them failed. FUZZ_SECONDS sets the time per fuzzer (6 s by default).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}" "${I686_PACKAGES[@]}" "${THIRD_PARTY_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}" \
  "${FUZZ_PACKAGES[@]}" || exit 1

# TX_LINUX_BUILD, TX_ASAN_BUILD and TX_I686_BUILD choose other build folders (TX_WIN64_BUILD and
# TX_WIN32_BUILD those of scripts/windows_tests.sh).
build="${TX_LINUX_BUILD:-$root/build/linux}"
asan="${TX_ASAN_BUILD:-$root/build/asan}"
i686="${TX_I686_BUILD:-$root/build/linux-i686}"

failed_sections=()
section() {
  local name="$1" begin=$SECONDS status=0
  shift
  echo
  echo "===== $name"
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "----- ok: $name ($((SECONDS - begin)) s)"
  else
    echo "----- FAILED: $name ($((SECONDS - begin)) s)"
    failed_sections+=("$name")
  fi
  return $status
}

# The test trees are optimised as the default build is, without its debug information, which
# takes a third of their build time.
optimised=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")

native_tests() {
  cmake -S "$root" -B "$build" -G Ninja "${optimised[@]}" -DTX_BUILD_TESTS=ON >/dev/null &&
    cmake --build "$build" -j2 &&
    (cd "$build" && ctest --output-on-failure -j2)
}

sanitizer_tests() {
  cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTX_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null &&
    cmake --build "$asan" -j2 &&
    (cd "$asan" && ctest --output-on-failure -j2)
}

i686_build() {
  cmake -S "$root" -B "$i686" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i686.cmake" \
    "${optimised[@]}" -DTX_BUILD_TESTS=ON >/dev/null &&
    cmake --build "$i686" -j2
}

# The toolchain file makes ctest start every test program through qemu-i386. Unit test programs
# that ctest does not list (a cross build may leave them to another runner) are run directly.
i686_unit_tests() {
  local listed program status=0
  (cd "$i686" && ctest --output-on-failure -j2 --timeout 900) || status=1
  listed="$(cd "$i686" && ctest -N -V 2>/dev/null)"
  while IFS= read -r program; do
    grep -qF "/$(basename "$program")\"" <<<"$listed" && continue
    echo "--- $(basename "$program") (not listed by ctest) under qemu-i386"
    timeout -k 10 900 qemu-i386 "$program" --gtest_brief=1 || status=1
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
  TX_PROGRAM="timeout -k 5 300 qemu-i386 $(printf '%q' "$i686/collusion/txcollusion")" \
    timeout -k 10 1800 "$runner"
}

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
section "Fuzzing under ASan and UBSan (${FUZZ_SECONDS:-6} s per harness)" bash "$root/scripts/fuzz.sh"
section "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer ($asan)" sanitizer_tests
# pugixml, libxml2 and utf8proc for -m32 -static, built from Debian's sources once (then reused).
section "Third-party libraries for the 32-bit build (scripts/third_party.sh linux-i686)" \
  bash "$root/scripts/third_party.sh" linux-i686
section "32-bit Linux build, -m32 -static ($i686)" i686_build
i686_ok=$?
if [ "$i686_ok" -eq 0 ]; then
  section "32-bit unit tests under qemu-i386" i686_unit_tests
  if [ "$native_ok" -eq 0 ]; then
    section "32-bit end-to-end studies under qemu-i386, native expectations" i686_e2e_tests
  else
    echo
    echo "===== 32-bit end-to-end studies: not run, the native build failed"
    failed_sections+=("32-bit end-to-end studies (not run)")
  fi
fi
if [ "$native_ok" -eq 0 ]; then
  section "Windows builds and tests" bash "$root/scripts/windows_tests.sh" "$build"
else
  echo
  echo "===== Windows builds and tests: not run, the native build failed"
  failed_sections+=("Windows builds and tests (not run)")
fi

echo
if [ ${#failed_sections[@]} -eq 0 ]; then
  echo "All test sections passed ($SECONDS s)"
  exit 0
fi
echo "Failed sections ($SECONDS s):"
printf '  %s\n' "${failed_sections[@]}"
exit 1
