#!/usr/bin/env bash
# Runs the launcher's Windows unit tests and its end-to-end tests under Wine and Xvfb, given a
# Windows build directory with its tests (the i686 deliverable's, cmake/mingw-i686.cmake, which
# runs in Wine's 64-bit prefix as on 64-bit Windows; or an x86_64 one).
# Usage: run_wine_tests.sh WINDOWS_BUILD_DIR
# Ends with "N passed, N failed"; the exit status is non-zero on any failure.
set -u

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
BIN=$BUILD/launcher
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$ROOT/scripts/test_lib.sh"
UNIT_TESTS="txl_core_tests.exe txl_win32_tests.exe txl_app_tests.exe"
for exe in txlauncher.exe $UNIT_TESTS javaw.exe txl_probe.exe; do
  if [ ! -f "$BIN/$exe" ]; then
    echo "missing $BIN/$exe: build the Windows targets with their tests first" >&2
    exit 2
  fi
done

# Everything below needs a display: run again inside a virtual one, bounded in time.
if [ -z "${TXL_UNDER_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
    fail "xvfb-run and xauth are needed (Debian packages xvfb and xauth)"
    finish
    exit 1
  fi
  exec timeout -k 10 900 xvfb-run -a -s "-screen 0 1024x768x24" \
    env TXL_UNDER_XVFB=1 bash "$0" "$@"
fi

source "$ROOT/scripts/wine_env.sh"
ART=$BIN/wine-test-artefacts
rm -rf "$ART"
mkdir -p "$ART"
trap wine_prefix_remove EXIT

w() { timeout -k 5 60 "$WINE" "$@"; }

started=$(date +%s)
if ! wine_prefix_create "$ART"; then
  fail "no Wine prefix (see $ART/wineboot.log)"
  finish
  exit 1
fi
echo "== Wine prefix $WINEPREFIX"
# Without a window manager, Wine would wait for one on every window it hides.
w reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
echo "   ready after $(($(date +%s) - started)) s"

# ---- Unit tests ----
# Each program's own result counts: one line per test that passed or failed.
for tests in $UNIT_TESTS; do
  log=$ART/${tests%.exe}.log
  echo "== unit tests ($tests)"
  timeout -k 5 180 "$WINE" "$BIN/$tests" >"$log" 2>&1
  unit_status=$?
  unit_ok=$(grep -c '^\[       OK \]' "$log")
  unit_failed=$(grep -c '^\[  FAILED  \] .*([0-9]* ms)' "$log")
  passed=$((passed + unit_ok))
  failed=$((failed + unit_failed))
  grep '^\[  FAILED  \] .*([0-9]* ms)' "$log"
  if [ "$unit_status" -ne 0 ] && [ "$unit_failed" -eq 0 ]; then
    fail "$tests ended with status $unit_status (see $log)"
  fi
  echo "   $unit_ok passed, $unit_failed failed"
done

# ---- End-to-end ----
C=$WINEPREFIX/drive_c
DATA=$C/ProgramData/Tessarinox
UNINSTALL='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{7B2E4F90-1A6C-4E83-B5D2-3C9F0A6E1D47}_is1'
JAVASOFT='HKLM\SOFTWARE\JavaSoft'
JRE8_UNIX="$C/Program Files/Java/jre 8"
JRE11_UNIX="$C/Java/jre11"

mkdir -p "$DATA" "$C/Tessarinox/bin" "$C/Program Files/Tessarinox Suite/bin" "$C/TxNoBin" \
  "$JRE8_UNIX/bin" "$JRE11_UNIX/bin"
cp "$BIN/javaw.exe" "$JRE8_UNIX/bin/javaw.exe"
cp "$BIN/javaw.exe" "$JRE11_UNIX/bin/javaw.exe"
touch "$C/Tessarinox/bin/Tessarinox.jar" "$C/Program Files/Tessarinox Suite/bin/Tessarinox.jar"

# reg_set 32|64 KEY NAME VALUE [TYPE]
# A loaded machine has seen a single reg add fail in a fresh prefix; a case built on
# a missing value tests nothing, so try again and count a lasting failure.
reg_set() {
  local try
  for try in 1 2 3; do
    w reg add "$2" /v "$3" /t "${5:-REG_SZ}" /d "$4" /reg:"$1" /f >>"$ART/reg.log" 2>&1 && return 0
    echo "   (reg add $2 $3 failed, try $try)"
    sleep 2
  done
  fail "reg add $2 $3 (see $ART/reg.log)"
}
# A machine with no product and no runtime registered, and no files from earlier runs.
reset_machine() {
  local view key
  for view in 32 64; do
    for key in "$UNINSTALL" "$JAVASOFT"; do
      w reg delete "$key" /reg:$view /f >/dev/null 2>&1
    done
  done
  rm -f "$DATA/tx-start.txt" "$JRE8_UNIX/bin/javaw-record.txt" "$JRE11_UNIX/bin/javaw-record.txt"
  printf '1.0.0\r\n2.4.1\r\n' >"$DATA/tx-ver.txt"
}

# Starts the launcher in the background; the stand-in signals after delay milliseconds.
start_launcher() {
  TXL_SIGNAL_DELAY_MS=${1:-2000} timeout -k 5 60 "$WINE" "$BIN/txlauncher.exe" \
    >"$ART/launcher-$CASE.log" 2>&1 &
  launcher=$!
}
# Waits for the launcher; status is its exit status (124 when it had to be stopped).
wait_launcher() {
  wait "$launcher"
  status=$?
}
probe() { timeout -k 5 40 "$WINE" "$BIN/txl_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
field() { sed -n "s/^$1=//p" <<<"$2"; }
screenshot() {
  if import -window root "$ART/$1" 2>/dev/null; then
    echo "   screenshot $ART/$1"
  else
    echo "   (no screenshot $1)"
  fi
}
record_of() { tr -d '\r' <"$1/bin/javaw-record.txt" 2>/dev/null; }

# The launcher ended by itself with status 0 after the stand-in had run from the right place.
expect_started() {
  local jre=$1 folder=$2
  local record
  wait_launcher
  expect "$CASE: launcher exit status" "$status" "0"
  record=$(record_of "$jre")
  expect "$CASE: javaw command line" "$(field commandline "$record")" \
    " -Dfile.encoding=UTF-8 -jar \"$folder\\bin\\Tessarinox.jar\""
  expect "$CASE: javaw working directory" "$(field directory "$record")" "$folder\\bin"
  expect "$CASE: start signal consumed" "$([ -e "$DATA/tx-start.txt" ] && echo left || echo gone)" \
    "gone"
}

# The main window shows what was found; BtClose ends the launcher with status 1: nothing started.
expect_main_window() {
  local dirTX=$1 dirJRE=$2 verJRE=$3 shot=${4:-}
  local shown
  shown=$(probe main 20000)
  expect "$CASE: main window caption" "$(field caption "$shown")" "Tessarinox Launcher"
  expect "$CASE: EdDirTX" "$(field EdDirTX "$shown")" "$dirTX"
  expect "$CASE: EdDirJRE" "$(field EdDirJRE "$shown")" "$dirJRE"
  expect "$CASE: EdVerJRE" "$(field EdVerJRE "$shown")" "$verJRE"
  expect "$CASE: splash gone" "$(field splash "$shown")" "no"
  [ -n "$shot" ] && screenshot "$shot"
  probe close >/dev/null
  wait_launcher
  expect "$CASE: exit status after BtClose" "$status" "1"
  expect "$CASE: no runtime started" \
    "$(ls "$JRE8_UNIX/bin/javaw-record.txt" "$JRE11_UNIX/bin/javaw-record.txt" 2>/dev/null)" ""
}

CASE=success
echo "== $CASE: product in the 64-bit view, runtime path with blanks, stale signal"
reset_machine
reg_set 64 "$UNINSTALL" InstallLocation 'C:\Tessarinox'
reg_set 32 "$JAVASOFT\\Java Runtime Environment" CurrentVersion '1.8'
reg_set 32 "$JAVASOFT\\Java Runtime Environment\\1.8" JavaHome 'C:\Program Files\Java\jre 8'
echo stale >"$DATA/tx-start.txt"
start_launcher 3000
splash=$(probe splash 20000)
expect "$CASE: splash shows the last line of tx-ver.txt" "$(field LbVer "$splash")" '2.4.1\n'
sleep 1.5
screenshot splash.png
expect_started "$JRE8_UNIX" 'C:\Tessarinox'
expect "$CASE: stale signal removed before the start" \
  "$(field signal-at-start "$(record_of "$JRE8_UNIX")")" "no"

CASE=blanks
echo "== $CASE: installation path with blanks and a trailing backslash, both views"
reset_machine
reg_set 32 "$UNINSTALL" InstallLocation 'C:\Program Files\Tessarinox Suite\'
reg_set 64 "$UNINSTALL" InstallLocation 'C:\Tessarinox'
reg_set 64 "$JAVASOFT\\Java Runtime Environment" CurrentVersion '1.8'
reg_set 64 "$JAVASOFT\\Java Runtime Environment\\1.8" JavaHome 'C:\Program Files\Java\jre 8\'
start_launcher 1000
expect_started "$JRE8_UNIX" 'C:\Program Files\Tessarinox Suite'

CASE=second-layout
echo "== $CASE: runtime registered only in the second layout"
reset_machine
reg_set 32 "$UNINSTALL" InstallLocation 'C:\Tessarinox\'
reg_set 64 "$JAVASOFT\\JRE" CurrentVersion '11.0.2'
reg_set 64 "$JAVASOFT\\JRE\\11.0.2" JavaHome 'C:\Java\jre11'
start_launcher 1000
expect_started "$JRE11_UNIX" 'C:\Tessarinox'

CASE=expandable
echo "== $CASE: both folders stored as expandable strings, one with a variable of our own"
reset_machine
reg_set 32 "$UNINSTALL" InstallLocation '%SystemDrive%\Tessarinox\' REG_EXPAND_SZ
reg_set 32 "$JAVASOFT\\Java Runtime Environment" CurrentVersion '1.8'
reg_set 32 "$JAVASOFT\\Java Runtime Environment\\1.8" JavaHome '%TXL_JAVA_ROOT%\jre 8' REG_EXPAND_SZ
export TXL_JAVA_ROOT='C:\Program Files\Java'
start_launcher 1000
unset TXL_JAVA_ROOT
expect_started "$JRE8_UNIX" 'C:\Tessarinox'

CASE=no-runtime
echo "== $CASE: no runtime registered"
reset_machine
reg_set 32 "$UNINSTALL" InstallLocation 'C:\Tessarinox\'
start_launcher
expect_main_window 'C:\Tessarinox' '' '' main-window.png

CASE=version-only
echo "== $CASE: first layout has a version but no JavaHome; the second layout is not used"
reset_machine
reg_set 32 "$UNINSTALL" InstallLocation 'C:\Tessarinox'
reg_set 32 "$JAVASOFT\\Java Runtime Environment" CurrentVersion '1.8'
reg_set 64 "$JAVASOFT\\JRE" CurrentVersion '11.0.2'
reg_set 64 "$JAVASOFT\\JRE\\11.0.2" JavaHome 'C:\Java\jre11'
start_launcher
expect_main_window 'C:\Tessarinox' '' '1.8'

CASE=no-bin
echo "== $CASE: installation folder without its bin folder"
reset_machine
reg_set 64 "$UNINSTALL" InstallLocation 'C:\TxNoBin\'
reg_set 64 "$JAVASOFT\\Java Runtime Environment" CurrentVersion '1.8'
reg_set 64 "$JAVASOFT\\Java Runtime Environment\\1.8" JavaHome 'C:\Program Files\Java\jre 8'
start_launcher
expect_main_window 'C:\TxNoBin' 'C:\Program Files\Java\jre 8' '1.8' main-window-no-bin.png

CASE=registry-error
echo "== $CASE: an installation folder stored as a number"
reset_machine
reg_set 32 "$UNINSTALL" InstallLocation 8 REG_DWORD
start_launcher
box=$(probe error 20000)
expect "$CASE: error box text" "$(field text "$box")" "Invalid data type for 'InstallLocation'"
wait_launcher
expect "$CASE: exit status after the error box" "$status" "2"

echo "== artefacts in $ART ($(($(date +%s) - started)) s in all)"
finish
