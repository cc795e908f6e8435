#!/usr/bin/env bash
# Builds both Windows flavours and tests them: the i686 deliverable is built and its PE header and
# imports checked (these machines cannot run 32-bit code); the x86_64 build of the same code runs
# its unit tests, the end-to-end studies and a few Windows-only checks under Wine.
#
#   scripts/windows_tests.sh NATIVE_BUILD_DIR
#
# NATIVE_BUILD_DIR is an already built native tree; its end-to-end runner and txcollusion serve as
# the reference. TX_WIN64_BUILD and TX_WIN32_BUILD choose the build folders (default build/win64
# and build/win32). Ends with "N passed, N failed" and a non-zero status on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 NATIVE_BUILD_DIR" >&2; exit 2; }
native="$(cd "$1" && pwd)"
win64="${TX_WIN64_BUILD:-$root/build/win64}"
export TX_WIN32_BUILD="${TX_WIN32_BUILD:-$root/build/win32}"
source "$root/scripts/packages.sh"
source "$root/scripts/wine_env.sh"
ensure_packages cmake ninja-build googletest g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine64 xvfb xauth imagemagick "${WINDOWS_PACKAGES[@]}"

# The Windows ANSI code page (1252) and the UTF-8 names Wine gives files on disk follow the locale.
export LC_ALL=C.UTF-8

passed=0
failed=0
started=$SECONDS
step() {
  local name="$1" begin=$SECONDS
  shift
  echo
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "--- ok: $name ($((SECONDS - begin)) s)"
  else
    failed=$((failed + 1))
    echo "--- FAILED: $name ($((SECONDS - begin)) s)"
  fi
}
not_run() {
  echo
  echo "=== $1: not run, $2"
}

# Prints the log of a failed command and fails.
run_logged() {
  local log="$1"
  shift
  "$@" >"$log" 2>&1 && return 0
  tail -n 60 "$log"
  echo "(full output: $log)"
  return 1
}

# --- Builds -------------------------------------------------------------------------------------

configure_win64() {
  mkdir -p "$win64" || return 1
  run_logged "$win64/configure.log" cmake -S "$root" -B "$win64" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DTX_BUILD_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"  # no debug information: a third of the build
}

build_win64_collusion() {
  configure_win64 || return 1
  run_logged "$win64/build-collusion.log" ninja -C "$win64" -j2 txcollusion.exe txcore_tests.exe
}

# The tree's other Windows programs (the launcher and its test helpers), built apart so that a
# failure there leaves the txcollusion results standing. The end-to-end runner is a Linux program.
other_win64_programs() {
  local available
  available="$(ninja -C "$win64" -t targets all)" || return 1
  sed -n 's/^\([^/ ]*\.exe\): phony$/\1/p' <<<"$available" |
    grep -vE '^(txcollusion|txcore_tests|txcollusion_e2e)\.exe$' || true
}

build_win64_others() {
  # shellcheck disable=SC2046
  run_logged "$win64/build-others.log" ninja -C "$win64" -j2 $(other_win64_programs) || return 1
  echo "built: $(echo $(other_win64_programs))"
}

build_win32() {
  mkdir -p "$TX_WIN32_BUILD" || return 1
  run_logged "$TX_WIN32_BUILD/release-build.log" bash "$root/scripts/release.sh" --build-only
}

# PE32 (i386) console or windowed program, large address aware, that imports only DLLs of Windows
# itself.
check_pe32() {
  local exe="$1" subsystem="$2"
  [ -f "$exe" ] || { echo "missing: $exe"; return 1; }
  local header imports bad
  header="$(i686-w64-mingw32-objdump -f "$exe")" || return 1
  if ! grep -q 'file format pei-i386' <<<"$header" || ! grep -q '^architecture: i386' <<<"$header"; then
    echo "not a PE32 i386 program: $exe"
    echo "$header"
    return 1
  fi
  # Optional header magic 0x10b marks PE32 (0x20b would be PE32+).
  local pe magic
  pe="$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')"
  magic="$(od -An -tx2 -j$((pe + 24)) -N2 "$exe" | tr -d ' ')"
  [ "$magic" = 010b ] || { echo "optional header magic $magic, not 010b: $exe"; return 1; }
  local private
  private="$(i686-w64-mingw32-objdump -p "$exe")" || return 1
  grep -q "^Subsystem[[:space:]].*($subsystem)" <<<"$private" || { echo "not a $subsystem program: $exe"; return 1; }
  # IMAGE_FILE_LARGE_ADDRESS_AWARE (0x0020): 64-bit Windows then gives the program 4 GB, not 2.
  local characteristics
  characteristics="$(sed -n 's/^Characteristics 0x\([0-9a-fA-F]*\)$/\1/p' <<<"$private")"
  [ -n "$characteristics" ] || { echo "no Characteristics in the file header: $exe"; return 1; }
  (( 0x$characteristics & 0x20 )) ||
    { echo "not large address aware (Characteristics 0x$characteristics): $exe"; return 1; }
  imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$private")"
  bad="$(grep -viE '^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comctl32|comdlg32|msvcrt|shlwapi|uxtheme|version|winmm|ws2_32|imm32|dwmapi|rpcrt4|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$imports" || true)"
  echo "$(basename "$exe"): PE32 i386, $subsystem, large address aware, imports: $(echo $imports)"
  [ -z "$bad" ] || { echo "imports DLLs that Windows does not have: $(echo $bad)"; return 1; }
}

# --- Wine ---------------------------------------------------------------------------------------

scratch=""
cleanup() {
  wine_prefix_remove
  [ -z "$scratch" ] || rm -rf "$scratch"
}
trap cleanup EXIT

# A wine64 call bounded in time; no X display: these programs are console programs.
wine_run() {
  local limit="$1"
  shift
  env -u DISPLAY timeout -k 10 "$limit" "$WINE" "$@"
}

shell_quote() {
  printf "'%s'" "${1//\'/\'\\\'\'}"
}

windows_path() {
  local path="${1//\//\\}"
  echo "Z:$path"
}

make_prefix() {
  wine_prefix_create "$scratch" || return 1
  echo "prefix: $WINEPREFIX"
}

unit_tests() {
  wine_run 600 "$win64/collusion/txcore_tests.exe"
}

e2e_program() {
  local candidate
  for candidate in "$native/tests/e2e/txcollusion_e2e" "$native/tests/txcollusion_e2e"; do
    [ -x "$candidate" ] && { echo "$candidate"; return 0; }
  done
  return 1
}

# Wine has no pdftotext: the studies that read PDFs are left to the Linux runs.
e2e_under_wine() {
  local runner="$1"
  TX_E2E_WITHOUT=pdftotext TX_PROGRAM="env -u DISPLAY timeout -k 5 120 $(shell_quote "$WINE") $(shell_quote "$win64/collusion/txcollusion.exe")" \
    timeout -k 10 1200 "$runner"
}

# Windows reports exit(-1) as the full 32-bit 0xFFFFFFFF, which cmd shows as -1 (Wine's own status
# on Linux keeps only the low byte, 255). A missing configuration file ends the run with -1.
exit_status_minus_one() {
  local dir="$scratch/status"
  mkdir -p "$dir" || return 1
  {
    printf '@echo off\r\n'
    printf '"%s" no-such-study.cfg > nul 2> nul\r\n' "$(windows_path "$win64/collusion/txcollusion.exe")"
    printf 'echo exit code %%ERRORLEVEL%%\r\n'
  } >"$dir/status.bat"
  local output
  output="$(cd "$dir" && wine_run 120 cmd /c status.bat | tr -d '\r')" || true
  echo "cmd: $output"
  [ "$output" = "exit code -1" ] || { echo "expected exit code -1 (0xFFFFFFFF)"; return 1; }
}

# Lays out a study whose document and folder names hold Latin-1 bytes. $2 is how "é" (0xE9 in the
# ANSI code page) is spelled in the names on disk: the byte itself on Linux, UTF-8 under Wine.
latin1_study() {
  local dir="$1" e="$2"
  mkdir -p "$dir/docs" "$dir/r${e}sum${e}s" "$dir/out/vocabularies" "$dir/out/reports" || return 1
  printf 'log_files_loaded=Documents loaded.\nwarning_file_not_found=Document not found: %%S\n' >"$dir/messages.txt"
  printf '[start stopWords]\nthe\n[stop stopWords]\n' >"$dir/lists.txt"
  printf '%s\n' 'interLangFileName=messages.txt' 'languageFileName=lists.txt' 'saveLogIn=out' \
    'dirVocabularies=out/vocabularies' 'dirReports=out/reports' 'isToshowLog=1' 'isToshowWarning=1' \
    'collusionMode=3' 'gramsSize=2' 'lowerCase=1' 'removeStopWords=1' >"$dir/study.cfg"
  printf 'file1=docs/caf\xe9.txt\nfile2=r\xe9sum\xe9s/plain.txt\nfile3=docs/absent\xe9.txt\n' >>"$dir/study.cfg"
  printf 'The caf\xe9 by the quick brown fox\r\nthe lazy dog sleeps in the caf\xe9\r\n' >"$dir/docs/caf${e}.txt"
  printf 'a quick brown fox and the lazy dog\n' >"$dir/r${e}sum${e}s/plain.txt"
}

masked_log() {
  sed -E -e 's/^\(([0-9])\) [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: /(\1) <stamp>: /' \
    -e 's/ \[[0-9]{2,}:[0-9]{2}:[0-9]{2}\.[0-9]{2}\]/ [<elapsed>]/g' -e 's#\\#/#g' "$1"
}

# Narrow (ANSI) file names: the Windows build must find, name and log Latin-1 documents exactly as
# the Linux build does with the same bytes.
latin1_names() {
  local reference="$native/collusion/txcollusion"
  [ -x "$reference" ] || { echo "no native txcollusion in $native"; return 1; }
  local lin="$scratch/latin1" win="$WINEPREFIX/drive_c/txlatin1"
  latin1_study "$lin" $'\xe9' && latin1_study "$win" 'é' || return 1
  local lin_status=0 win_status=0
  (cd "$lin" && "$reference" study.cfg >"$scratch/latin1.stdout" 2>"$scratch/latin1.stderr") || lin_status=$?
  (cd "$win" && wine_run 120 "$win64/collusion/txcollusion.exe" study.cfg \
    >"$scratch/wine.stdout" 2>"$scratch/wine.stderr") || win_status=$?
  local ok=0
  [ "$lin_status" -eq 0 ] || { echo "Linux run ended with $lin_status"; ok=1; }
  [ "$win_status" -eq 0 ] || { echo "Wine run ended with $win_status"; ok=1; }
  local stream
  for stream in stdout stderr; do
    cmp -s <(tr -d '\r' <"$scratch/latin1.$stream") <(tr -d '\r' <"$scratch/wine.$stream") ||
      { echo "$stream differs:"; diff <(tr -d '\r' <"$scratch/latin1.$stream") <(tr -d '\r' <"$scratch/wine.$stream"); ok=1; }
  done
  local lin_files win_files
  lin_files="$(cd "$lin" && find . -type f | iconv -f latin1 -t utf-8 | sort)" || return 1
  win_files="$(cd "$win" && find . -type f | sort)" || return 1
  if [ "$lin_files" != "$win_files" ]; then
    echo "the two runs left different files:"
    diff <(echo "$lin_files") <(echo "$win_files")
    return 1
  fi
  # The document with the accented name was read: outputs are named after it.
  local outputs
  outputs="$(grep -v '^\./\(docs\|r.sum.s\)/' <<<"$win_files")"
  grep -q 'é' <<<"$outputs" || { echo "no output named after caf\\xe9.txt:"; echo "$win_files"; ok=1; }
  local file lin_file
  while IFS= read -r file; do
    lin_file="$lin/$(iconv -f utf-8 -t latin1 <<<"$file")"
    if [ "$(basename "$file")" = log.log ]; then
      cmp -s <(masked_log "$lin_file") <(masked_log "$win/$file") ||
        { echo "differs: $file"; diff <(masked_log "$lin_file" | tr -d '\r') <(masked_log "$win/$file" | tr -d '\r'); ok=1; }
    elif ! cmp -s "$lin_file" "$win/$file"; then
      echo "differs: $file"
      ok=1
    fi
  done <<<"$win_files"
  echo "files: $(echo $win_files)"
  return $ok
}

# The launcher's programs are windowed: its script sets up a display and a prefix of its own.
launcher_tests() {
  timeout -k 10 900 bash "$root/launcher/tests/run_wine_tests.sh" "$win64"
}

# --- Steps --------------------------------------------------------------------------------------

scratch="$(mktemp -d "${TMPDIR:-/tmp}/txwintests.XXXXXX")"
# pugixml, libxml2 and utf8proc for both flavours, built from Debian's sources once (then reused;
# scripts/release.sh finds the i686 ones ready).
step "third-party libraries for both flavours (scripts/third_party.sh)" \
  bash "$root/scripts/third_party.sh" mingw-x86_64 mingw-i686
win64_ok=0
win32_ok=0
before=$failed
step "x86_64 build: txcollusion and its unit tests ($win64)" build_win64_collusion
if [ "$failed" -eq "$before" ]; then win64_ok=1; fi
others_ok=0
if [ "$win64_ok" -eq 1 ] && [ -n "$(other_win64_programs)" ]; then
  before=$failed
  step "x86_64 build: the other Windows programs" build_win64_others
  if [ "$failed" -eq "$before" ]; then others_ok=1; fi
fi
before=$failed
step "i686 build, the deliverable ($TX_WIN32_BUILD)" build_win32
if [ "$failed" -eq "$before" ]; then win32_ok=1; fi

if [ "$win32_ok" -eq 1 ]; then
  step "i686 txcollusion.exe: PE32, large address aware, Windows DLLs only" check_pe32 "$TX_WIN32_BUILD/collusion/txcollusion.exe" "Windows CUI"
  if [ -f "$TX_WIN32_BUILD/launcher/txlauncher.exe" ]; then
    step "i686 txlauncher.exe: PE32, large address aware, Windows DLLs only" check_pe32 "$TX_WIN32_BUILD/launcher/txlauncher.exe" "Windows GUI"
  fi
else
  not_run "i686 PE checks" "the i686 build failed"
fi

if [ "$win64_ok" -eq 1 ]; then
  before=$failed
  step "temporary Wine prefix" make_prefix
  if [ "$failed" -eq "$before" ]; then
    step "unit tests under Wine (txcore_tests.exe)" unit_tests
    if runner="$(e2e_program)"; then
      step "end-to-end studies under Wine against the Linux expectations" e2e_under_wine "$runner"
    else
      not_run "end-to-end studies under Wine" "no txcollusion_e2e in $native"
    fi
    step "exit status -1 reads as 0xFFFFFFFF under Windows" exit_status_minus_one
    step "Latin-1 (ANSI) file and folder names, same results as Linux" latin1_names
    if [ -f "$root/launcher/tests/run_wine_tests.sh" ]; then
      if [ "$others_ok" -eq 1 ]; then
        step "launcher tests under Wine" launcher_tests
      else
        not_run "launcher tests under Wine" "the launcher's x86_64 build failed"
      fi
    fi
  else
    not_run "tests under Wine" "no Wine prefix"
  fi
else
  not_run "tests under Wine" "the x86_64 build failed"
fi

echo
echo "Windows builds and tests took $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
