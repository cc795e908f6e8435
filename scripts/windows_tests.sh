#!/usr/bin/env bash
# Builds the Windows deliverable and tests it: the i686 programs that ship (txcollusion.exe and
# txlauncher.exe, PE32, large address aware, Windows DLLs only) run under Wine's 32-bit half with
# their unit tests, the end-to-end studies against the Linux expectations, the Windows-only
# checks (ANSI and Unicode names, the console, exit -1), a parity run of random studies against the
# Linux build and the launcher's tests with screenshots.
#
#   scripts/windows_tests.sh NATIVE_BUILD_DIR       builds, then tests
#   scripts/windows_tests.sh --build-only           the builds and their checks alone
#   scripts/windows_tests.sh --tests-only NATIVE_BUILD_DIR
#                                                   the tests of builds made before
#
# NATIVE_BUILD_DIR is an already built native tree; its end-to-end runner and txcollusion serve as
# the reference. The builds need none, so that the test command can make them while it tests the
# native programs. TX_WIN32_BUILD chooses the i686 build folder (default build/win32), TX_WIN64_BUILD
# the x86_64 one (build/win64) that a machine unable to run 32-bit code tests instead, saying so.
# PARITY_STUDIES sets the number of random studies (300). Ends with "N passed, N failed" and a
# non-zero status on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage() {
  echo "usage: $0 [--tests-only] NATIVE_BUILD_DIR | $0 --build-only" >&2
  exit 2
}
builds=1
tests=1
case "${1:-}" in
  --build-only) tests=0; shift ;;
  --tests-only) builds=0; shift ;;
esac
native=""
if [ "$tests" -eq 1 ]; then
  [ $# -eq 1 ] || usage
  native="$(cd "$1" && pwd)"
else
  [ $# -eq 0 ] || usage
fi
export TX_WIN32_BUILD="${TX_WIN32_BUILD:-$root/build/win32}"
win64="${TX_WIN64_BUILD:-$root/build/win64}"
source "$root/scripts/packages.sh"
ensure_packages "${I686_PACKAGES[@]}"
if runs_32bit_code; then
  tested="$TX_WIN32_BUILD"
  flavour=i686
  ensure_packages "${WINDOWS_BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}"
else
  tested="$win64"
  flavour=x86_64
  echo "This machine cannot run 32-bit code: the tests run the x86_64 build of the same code under"
  echo "wine64, and the i686 deliverable is only built and its headers checked."
  ensure_packages "${WINDOWS_BUILD_PACKAGES[@]}" "${WINE64_PACKAGES[@]}"
fi
source "$root/scripts/wine_env.sh"
exe="$tested/collusion/txcollusion.exe"

# The Windows ANSI code page (1252) and the UTF-8 names Wine gives files on disk follow the locale.
export LC_ALL=C.UTF-8

source "$root/scripts/test_lib.sh"
started=$SECONDS
# step NAME COMMAND...: the command's output under a heading, then its verdict with its time.
step() {
  local name="$1" begin=$SECONDS
  shift
  echo
  echo "=== $name"
  if "$@"; then
    pass "$name ($((SECONDS - begin)) s)"
  else
    fail "$name ($((SECONDS - begin)) s)"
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

# The i686 tree with its tests is the one scripts/release.sh packs: the program tested is the one
# that ships.
build_win32() {
  mkdir -p "$TX_WIN32_BUILD" || return 1
  local with_tests=()
  [ "$flavour" = i686 ] && with_tests=(--tests)
  run_logged "$TX_WIN32_BUILD/release-build.log" bash "$root/scripts/release.sh" --build-only "${with_tests[@]}"
}

build_win64() {
  mkdir -p "$win64" || return 1
  run_logged "$win64/configure.log" cmake -S "$root" -B "$win64" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DTX_BUILD_TESTS=ON \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON "${TEST_CODE_CMAKE[@]}" &&
    run_logged "$win64/build.log" ninja -C "$win64" -j2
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

# A Wine call bounded in time; no X display: these programs are console programs.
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
  wine_run 600 "$tested/collusion/txcore_tests.exe"
}

e2e_program() {
  local candidate
  for candidate in "$native/tests/e2e/txcollusion_e2e" "$native/tests/txcollusion_e2e"; do
    [ -x "$candidate" ] && { echo "$candidate"; return 0; }
  done
  return 1
}

# Debian has no Windows pdftotext: the studies that read PDFs are left to the Linux runs.
e2e_under_wine() {
  local runner="$1"
  TX_E2E_WITHOUT=pdftotext TX_PROGRAM="env -u DISPLAY timeout -k 5 120 $(shell_quote "$WINE") $(shell_quote "$exe")" \
    timeout -k 10 1200 "$runner"
}

# Windows reports exit(-1) as the full 32-bit 0xFFFFFFFF, which cmd shows as -1 (Wine's own status
# on Linux keeps only the low byte, 255). A missing configuration file ends the run with -1.
exit_status_minus_one() {
  local dir="$scratch/status"
  mkdir -p "$dir" || return 1
  {
    printf '@echo off\r\n'
    printf '"%s" no-such-study.cfg > nul 2> nul\r\n' "$(windows_path "$exe")"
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

# Narrow (ANSI) file names: the Windows build must find, name and log Latin-1 documents exactly as
# the Linux build does with the same bytes.
latin1_names() {
  local reference="$native/collusion/txcollusion"
  [ -x "$reference" ] || { echo "no native txcollusion in $native"; return 1; }
  local lin="$scratch/latin1" win="$WINEPREFIX/drive_c/txlatin1"
  latin1_study "$lin" $'\xe9' && latin1_study "$win" 'é' || return 1
  local lin_status=0 win_status=0
  (cd "$lin" && "$reference" study.cfg >"$scratch/latin1.stdout" 2>"$scratch/latin1.stderr") || lin_status=$?
  (cd "$win" && wine_run 120 "$exe" study.cfg \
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

# Every file below lin and win, by name and bytes, the logs with their times masked; and the runs'
# streams, saved beside them as NAME.status, NAME.stdout, NAME.stderr under $scratch.
same_outputs() {
  local lin="$1" win="$2" lin_run="$3" win_run="$4" ok=0 stream file
  for stream in status stdout stderr; do
    cmp -s <(tr -d '\r' <"$scratch/$lin_run.$stream" | sed 's#\\#/#g') \
      <(tr -d '\r' <"$scratch/$win_run.$stream" | sed 's#\\#/#g') ||
      { echo "$stream differs:"; diff <(tr -d '\r' <"$scratch/$lin_run.$stream") <(tr -d '\r' <"$scratch/$win_run.$stream"); ok=1; }
  done
  local lin_files win_files
  lin_files="$(cd "$lin" && find . -type f | sort)" || return 1
  win_files="$(cd "$win" && find . -type f | sort)" || return 1
  if [ "$lin_files" != "$win_files" ]; then
    echo "the two runs left different files:"
    diff <(echo "$lin_files") <(echo "$win_files")
    return 1
  fi
  while IFS= read -r file; do
    if [ "$(basename "$file")" = log.log ]; then
      cmp -s <(masked_log "$lin/$file") <(masked_log "$win/$file") ||
        { echo "differs: $file"; diff <(masked_log "$lin/$file" | tr -d '\r') <(masked_log "$win/$file" | tr -d '\r'); ok=1; }
    elif ! cmp -s "$lin/$file" "$win/$file"; then
      echo "differs: $file"
      ok=1
    fi
  done <<<"$win_files"
  return $ok
}

# Runs the Linux reference and the Windows program on a study folder each: name.status, .stdout
# and .stderr land in $scratch. Usage: run_both NAME LINUX_DIR WINDOWS_DIR ARGUMENT...
run_both() {
  local name="$1" lin="$2" win="$3"
  shift 3
  local status=0
  (cd "$lin" && "$native/collusion/txcollusion" "$@" >"$scratch/$name-linux.stdout" 2>"$scratch/$name-linux.stderr") ||
    status=$?
  echo "$status" >"$scratch/$name-linux.status"
  status=0
  (cd "$win" && wine_run 120 "$exe" "$@" >"$scratch/$name-wine.stdout" 2>"$scratch/$name-wine.stderr") || status=$?
  echo "$status" >"$scratch/$name-wine.status"
}

# A class whose students' folders are named in Polish, Vietnamese, Greek and Arabic, in a folder
# whose name the ANSI code page cannot spell, given by a configuration in UTF-8.
unicode_class() {
  local dir="$1" bom="$2"
  local class="Klasa 10B \xc5\x81\xc3\xb3d\xc5\xba"
  local students=("\xc5\x81ukasz Wi\xc5\x9bniewski" "Nguy\xe1\xbb\x85n Th\xe1\xbb\x8b H\xc6\xb0\xc6\xa1ng"
    "\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7 \xce\xa0\xce\xb1\xcf\x80\xce\xb1\xce\xb4\xce\xbf\xcf\x80\xce\xbf\xcf\x8d\xce\xbb\xce\xbf\xcf\x85"
    "\xd8\xb9\xd9\x85\xd8\xb1 \xd8\xa7\xd9\x84\xd9\x81\xd8\xa7\xd8\xb1\xd9\x88\xd9\x82" "Emma Dubois")
  local folder k=0 student
  folder="$(printf "$class")"
  mkdir -p "$dir/out/voc" "$dir/out/rep" "$dir/out/html" || return 1
  for student in "${students[@]}"; do
    k=$((k + 1))
    mkdir -p "$dir/$folder/$(printf "$student")_${k}0${k}_assignsubmission_file_" || return 1
    {
      echo "The causes of the war were many and the historians disagree about their order."
      [ $((k % 2)) -eq 1 ] && echo "Alliances bound the great powers so that one quarrel became everyone's war."
      echo "Student $k adds a thought of their own about the years that followed, number $k."
    } >"$dir/$folder/$(printf "$student")_${k}0${k}_assignsubmission_file_/essay.txt"
  done
  {
    [ "$bom" = bom ] && printf '\xef\xbb\xbf'
    printf '%s\r\n' 'saveLogIn=out' 'dirVocabularies=out/voc' 'dirReports=out/rep' 'htmlReport=out/html' \
      'summaryFile=out/summary.csv' 'groupsFile=out/groups.csv' 'isToshowLog=1' 'isToshowWarning=1' 'gramsSize=3'
    printf "folder1=$class\r\n"
  } >"$dir/study.cfg"
}

# The same class on Linux and under Wine: every output byte alike, the students' names spelt whole.
unicode_names() {
  local variant ok=0
  for variant in plain bom; do
    local lin="$scratch/unicode-$variant-linux" win="$WINEPREFIX/drive_c/unicode-$variant"
    unicode_class "$lin" "$variant" && unicode_class "$win" "$variant" || return 1
    run_both "unicode-$variant" "$lin" "$win" study.cfg
    same_outputs "$lin" "$win" "unicode-$variant-linux" "unicode-$variant-wine" || ok=1
    grep -q "$(printf '\xc5\x81ukasz Wi\xc5\x9bniewski')" "$win/out/summary.csv" ||
      { echo "the summary does not name \xc5\x81ukasz Wi\xc5\x9bniewski:"; cat "$win/out/summary.csv"; ok=1; }
    echo "$variant: $(grep -c . "$win/out/summary.csv") summary lines, $(find "$win/out" -type f | wc -l) files"
  done
  return $ok
}

# A configuration that an older editor saved in the ANSI code page (1252) names its folder in it,
# and is read so, as before: the same pairs as the UTF-8 configuration on Linux.
ansi_configuration() {
  local lin="$scratch/ansi-linux" win="$WINEPREFIX/drive_c/ansi"
  local dir
  for dir in "$lin" "$win"; do
    mkdir -p "$dir/out" "$dir/$(printf '\xc3\x89l\xc3\xa8ves 10B')/anna" "$dir/$(printf '\xc3\x89l\xc3\xa8ves 10B')/ben" || return 1
    echo "the same words in both essays and a few more" >"$dir/$(printf '\xc3\x89l\xc3\xa8ves 10B')/anna/essay.txt"
    echo "the same words in both essays but other ones" >"$dir/$(printf '\xc3\x89l\xc3\xa8ves 10B')/ben/essay.txt"
    printf 'saveLogIn=out\r\ndirVocabularies=out\r\ndirReports=out\r\nsummaryFile=out/summary.csv\r\n' >"$dir/study.cfg"
  done
  printf 'folder1=\xc3\x89l\xc3\xa8ves 10B\r\n' >>"$lin/study.cfg"
  printf 'folder1=\xc9l\xe8ves 10B\r\n' >>"$win/study.cfg"
  run_both ansi "$lin" "$win" study.cfg
  cat "$scratch/ansi-wine.stderr"
  [ "$(cat "$scratch/ansi-wine.status")" = 0 ] || { echo "the Windows run ended with $(cat "$scratch/ansi-wine.status")"; return 1; }
  cmp "$lin/out/summary.csv" "$win/out/summary.csv" || { cat "$win/out/summary.csv"; return 1; }
  echo "summary: $(tr -d '\r' <"$win/out/summary.csv" | tail -n 1)"
}

# On a console the names are shown as they are: the console gets characters, not the ANSI code
# page's "?". script(1) gives the program a terminal, which Wine makes its console.
console_names() {
  local dir="$WINEPREFIX/drive_c/console" name
  name="$(printf '\xc5\x81\xc3\xb3d\xc5\xba \xce\xb5\xcf\x81\xce\xb3\xce\xb1\xcf\x83\xce\xaf\xce\xb1')"
  mkdir -p "$dir/out" "$dir/d" || return 1
  echo "hello world" >"$dir/d/a.txt"
  printf 'saveLogIn=out\r\ndirVocabularies=out\r\ncollusionMode=1\r\nfile1=d/a.txt\r\n' >"$dir/$name.cfg"
  local shown
  shown="$(cd "$dir" && timeout -k 5 60 script -qec "env -u DISPLAY $(shell_quote "$WINE") $(shell_quote "$exe") $(shell_quote "$name.cfg")" /dev/null | tr -d '\r')" || true
  grep -qF "Config file: $name.cfg" <<<"$shown" || { echo "the console did not show the name:"; echo "$shown" | od -c | head -20; return 1; }
  [ -f "$dir/out/a.voc" ] || { echo "the study named $name.cfg did not run"; return 1; }
  echo "shown: Config file: $name.cfg"
}

# Random studies, the Windows program against the Linux one: every output byte alike.
parity() {
  timeout -k 10 900 python3 "$root/tests/parity/random_studies.py" --reference "$native/collusion/txcollusion" \
    --candidate "$exe" --wine "$WINE" --count "${PARITY_STUDIES:-300}" --work "$scratch/parity"
}

# The launcher's programs are windowed: its script sets up a display and a prefix of its own.
launcher_tests() {
  timeout -k 10 900 bash "$root/launcher/tests/run_wine_tests.sh" "$tested"
}

# --- Steps --------------------------------------------------------------------------------------

scratch="$(mktemp -d "${TMPDIR:-/tmp}/txwintests.XXXXXX")"
tested_ok=1
if [ "$builds" -eq 1 ]; then
  # pugixml, libxml2 and utf8proc, built from Debian's sources once (then reused).
  third_party=(mingw-i686)
  [ "$flavour" = i686 ] || third_party+=(mingw-x86_64)
  step "third-party libraries (scripts/third_party.sh ${third_party[*]})" bash "$root/scripts/third_party.sh" "${third_party[@]}"
  win32_ok=0
  before=$failed
  step "i686 build, the deliverable$([ "$flavour" = i686 ] && echo " with its tests") ($TX_WIN32_BUILD)" build_win32
  if [ "$failed" -eq "$before" ]; then win32_ok=1; fi
  if [ "$win32_ok" -eq 1 ]; then
    step "i686 txcollusion.exe: PE32, large address aware, Windows DLLs only" check_pe32 "$TX_WIN32_BUILD/collusion/txcollusion.exe" "Windows CUI"
    if [ -f "$TX_WIN32_BUILD/launcher/txlauncher.exe" ]; then
      step "i686 txlauncher.exe: PE32, large address aware, Windows DLLs only" check_pe32 "$TX_WIN32_BUILD/launcher/txlauncher.exe" "Windows GUI"
    fi
  else
    not_run "i686 PE checks" "the i686 build failed"
  fi
  tested_ok=$win32_ok
  if [ "$flavour" = x86_64 ]; then
    before=$failed
    step "x86_64 build with its tests ($win64)" build_win64
    tested_ok=0
    if [ "$failed" -eq "$before" ]; then tested_ok=1; fi
  fi
fi
if [ "$tests" -eq 0 ]; then
  echo
  echo "Windows builds took $((SECONDS - started)) s"
  finish || exit 1
  exit 0
fi
if [ "$builds" -eq 0 ] && [ ! -f "$exe" ]; then
  echo "no $exe: build it first ($0 --build-only)"
  tested_ok=0
fi

if [ "$tested_ok" -eq 1 ]; then
  before=$failed
  step "temporary Wine prefix" make_prefix
  if [ "$failed" -eq "$before" ]; then
    step "$flavour unit tests under Wine (txcore_tests.exe)" unit_tests
    if runner="$(e2e_program)"; then
      step "end-to-end studies under Wine against the Linux expectations" e2e_under_wine "$runner"
    else
      not_run "end-to-end studies under Wine" "no txcollusion_e2e in $native"
    fi
    step "exit status -1 reads as 0xFFFFFFFF under Windows" exit_status_minus_one
    step "Latin-1 (ANSI) file and folder names, same results as Linux" latin1_names
    step "a class named in Polish, Vietnamese, Greek and Arabic: same outputs as Linux" unicode_names
    step "a configuration in the ANSI code page names its folder as before" ansi_configuration
    step "names on the console as they are" console_names
    step "${PARITY_STUDIES:-300} random studies: the same outputs as the Linux build" parity
    if [ -f "$root/launcher/tests/run_wine_tests.sh" ] && [ -f "$tested/launcher/txlauncher.exe" ]; then
      step "launcher tests under Wine" launcher_tests
    fi
  else
    not_run "tests under Wine" "no Wine prefix"
  fi
else
  not_run "tests under Wine" "the $flavour build failed"
fi

echo
echo "Windows $([ "$builds" -eq 1 ] && echo "builds and ")tests took $((SECONDS - started)) s"
finish
