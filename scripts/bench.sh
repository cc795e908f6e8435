#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: preprocessing and extraction throughput (MB/s)
# and the time of a mode-3 study of 300 documents (64-bit, in process). Then the study timings:
# the real txcollusion, built 64-bit and 32-bit (-m32 -static, run as it is where the machine runs
# 32-bit code, else under qemu-i386), on the same studies, side by side, so that a slowdown that
# hits only the deliverable's width shows up.
#
#   scripts/bench.sh [--studies-only] [Google Benchmark arguments]
#
# Studies (phase times from the run log's elapsed marks, whole runs timed by the script; best of
# TX_BENCH_RUNS runs, default 3; one worker thread, so that the ratio compares widths, not how a
# shared machine schedules threads; TX_BENCH_KEEP=1 keeps the study folders):
#   essays300    mode 3, 300 generated essays (the in-process study benchmark's documents)
#   manpages100  mode 3, 100 manual pages rendered to plain text
#   manpage1mb   mode 1, one 1 MB document of rendered manual pages (~190,000 distinct chunks)
# TX_BENCH_PROGRAM64 and TX_BENCH_PROGRAM32 time other builds of txcollusion instead (an older
# commit's, say); TX_BENCH_BUILD and TX_BENCH_I686_BUILD choose the build folders. Where the 32-bit
# program runs under qemu-i386, a third build, 64-bit and static, runs under qemu-x86_64
# (TX_BENCH_PROGRAM64_STATIC, TX_BENCH_STATIC64_BUILD): its whole-run ratio to the native one is what
# emulation alone costs, and the 32-bit run's ratio to it is what the width costs. Then the scale
# figures of scripts/bench_study.sh (TX_BENCH_SCALE=0 skips them). Ends with a non-zero status
# when a 32-bit/64-bit ratio misses its target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}" "${I686_PACKAGES[@]}" libbenchmark-dev man-db groff-base manpages bsdextrautils
emulated=0
if ! runs_32bit_code; then
  emulated=1
  ensure_packages "${I686_EMULATOR_PACKAGES[@]}"
fi

studies_only=0
if [ "${1:-}" = --studies-only ]; then
  studies_only=1
  shift
fi
runs="${TX_BENCH_RUNS:-3}"

build="${TX_BENCH_BUILD:-$root/build/bench}"
build32="${TX_BENCH_I686_BUILD:-$root/build/bench-i686}"
echo "=== Release builds: 64-bit ($build), 32-bit ($build32)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF -DTX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target txcollusion_bench txbench_essays txcollusion -j2
program64="${TX_BENCH_PROGRAM64:-$build/collusion/txcollusion}"
program32="${TX_BENCH_PROGRAM32:-}"
if [ -z "$program32" ]; then
  cmake -S "$root" -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build32" --target txcollusion -j2
  program32="$build32/collusion/txcollusion"
fi
# The same 64-bit code linked static and run under qemu-x86_64: what emulation alone costs, so
# that the 32-bit ratio can be told apart into the emulator's share and the width's.
build64s="${TX_BENCH_STATIC64_BUILD:-$root/build/bench-static64}"
program64s="${TX_BENCH_PROGRAM64_STATIC:-}"
if [ "$emulated" -eq 1 ] && [ -z "$program64s" ]; then
  # Debian's libxml2 links static only with ICU and lzma beside it: where the static build cannot be
  # made, the dynamic 64-bit program runs under the emulator instead (its loader and libraries are
  # the host's), which measures the same emulation.
  if cmake -S "$root" -B "$build64s" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null 2>&1 && cmake --build "$build64s" --target txcollusion -j2; then
    program64s="$build64s/collusion/txcollusion"
  else
    echo "(no static 64-bit build here: the dynamic one runs under qemu-x86_64)"
    program64s="$program64"
  fi
fi

if [ "$studies_only" -eq 0 ]; then
  echo
  echo "=== In-process benchmarks (64-bit)"
  "$build/bench/txcollusion_bench" "$@"
fi

# --- Study material -----------------------------------------------------------------------------

data="$(mktemp -d "${TMPDIR:-/tmp}/txbench.XXXXXX")"
[ -n "${TX_BENCH_KEEP:-}" ] || trap 'rm -rf "$data"' EXIT

# Pages of Debian's manpages package, rendered 80 columns wide without overstrikes, in path order;
# pages that only point to another page are skipped.
render_pages() {
  local dir="$1" page name
  mkdir -p "$dir"
  while IFS= read -r page; do
    [ -f "$page" ] && [ ! -L "$page" ] || continue
    zcat -f "$page" | head -c 3 | grep -q '^\.so' && continue
    name="$(basename "$page" .gz)"
    MANWIDTH=80 man -E ascii -l "$page" 2>/dev/null | col -bx >"$dir/$name.txt"
  done < <(dpkg -L manpages | grep '/man[0-9]/' | LC_ALL=C sort)
}

# study.cfg for mode $2 over the documents given after it, in the study folder $1.
write_config() {
  local dir="$1" mode="$2" i=0 document
  shift 2
  # The log's texts; the timings read the elapsed mark of "Vocabularies compared.".
  printf '%s\n' 'log_start_collusion=Collusion study started.' 'log_files_loaded=Documents loaded.' \
    'log_files_preprocessed=All documents preprocessed.' 'log_extracted_chunks=Chunks extracted.' \
    'log_vocabularies_compared=Vocabularies compared.' 'log_study_saved=Files saved.' \
    'log_end_collusion=Collusion study ended.' >"$dir/messages.txt"
  printf '%s\n' interLangFileName=messages.txt languageFileName=lists.txt saveLogIn=out \
    dirVocabularies=out dirReports=out isToshowLog=1 collusionMode="$mode" gramsSize=3 \
    removePontuation=1 removeNumbers=1 lowerCase=1 threads=1 >"$dir/study.cfg"
  # The essays carry stop words from the lists; manual pages keep theirs, as the reference run did.
  [ "$(basename "$dir")" = essays300 ] && echo removeStopWords=1 >>"$dir/study.cfg"
  for document in "$@"; do
    i=$((i + 1))
    echo "file$i=$document" >>"$dir/study.cfg"
  done
}

echo
echo "=== Study material in $data"
"$build/bench/txbench_essays" "$data/essays300/docs" 300
mv "$data/essays300/docs/lists.txt" "$data/essays300/lists.txt"
write_config "$data/essays300" 3 $(cd "$data/essays300" && ls docs/essay*.txt | sort -V)
render_pages "$data/pages"
mapfile -t pages < <(cd "$data/pages" && ls | LC_ALL=C sort)
[ "${#pages[@]}" -ge 100 ] || { echo "only ${#pages[@]} manual pages rendered"; exit 1; }
mkdir -p "$data/manpages100/docs" "$data/manpage1mb/docs"
for page in "${pages[@]:0:100}"; do cp "$data/pages/$page" "$data/manpages100/docs/"; done
(cd "$data/pages" && cat "${pages[@]}") >"$data/all-pages.txt"
head -c 1048576 "$data/all-pages.txt" >"$data/manpage1mb/docs/big.txt"
for study in manpages100 manpage1mb; do cp "$data/essays300/lists.txt" "$data/$study/"; done
write_config "$data/manpages100" 3 $(for page in "${pages[@]:0:100}"; do echo "docs/$page"; done)
write_config "$data/manpage1mb" 1 docs/big.txt
echo "essays300: 300 essays; manpages100: $(cat "$data"/manpages100/docs/* | wc -c) bytes;" \
  "manpage1mb: $(wc -c <"$data/manpage1mb/docs/big.txt") bytes"

# --- Timings ------------------------------------------------------------------------------------

# Seconds of the lap that ends with the log entry $2 in the log $1 ("[HH:MM:SS.cc]").
lap_seconds() {
  tr -d '\r' <"$1" | sed -n "s/.*$2 \[\([0-9]*\):\([0-9]*\):\([0-9.]*\)\]\$/\1 \2 \3/p" |
    awk 'NR == 1 { printf "%.2f", $1 * 3600 + $2 * 60 + $3 }'
}

# One run of a study; prints "WHOLE EXTRACT COMPARE" in seconds (COMPARE is "-" in mode 1).
run_once() {
  local dir="$1"
  shift
  rm -rf "$dir/out" && mkdir "$dir/out"
  local start=$EPOCHREALTIME status=0
  (cd "$dir" && "$@" study.cfg >/dev/null 2>&1) || status=$?
  local end=$EPOCHREALTIME
  [ "$status" -eq 0 ] || { echo "run failed with status $status: $* in $dir" >&2; return 1; }
  local extract compare
  extract="$(lap_seconds "$dir/out/log.log" 'Chunks extracted\.')"
  compare="$(lap_seconds "$dir/out/log.log" 'Vocabularies compared\.')"
  awk -v s="$start" -v e="$end" -v x="${extract:--}" -v c="${compare:--}" \
    'BEGIN { printf "%.3f %s %s\n", e - s, x, c }'
}

# Best (lowest) of $runs runs, per column.
best_of() {
  local i
  for ((i = 0; i < runs; i++)); do run_once "$@" || return 1; done |
    awk 'NR == 1 { for (i = 1; i <= NF; i++) best[i] = $i }
         { for (i = 1; i <= NF; i++) if ($i != "-" && $i < best[i]) best[i] = $i }
         END { print best[1], best[2], best[3] }'
}

# One table row: study, phase, 64-bit seconds, 32-bit seconds, target ratio ("-": none).
missed=0
row() {
  local verdict
  verdict="$(awk -v a="$3" -v b="$4" -v t="$5" 'BEGIN {
    # The log marks hundredths: a lap shorter than that counts as 0.01 s, and the ratio as a bound.
    r = b / (a >= 0.01 ? a : 0.01)
    printf "%s%7.2fx  ", (a >= 0.01 ? " " : "<"), r
    if (t == "-") print ""; else if (r <= t) printf "within %sx\n", t; else printf "MISSED %sx\n", t }')"
  printf '%-12s %-8s %10.3f %12.3f %s\n' "$1" "$2" "$3" "$4" "$verdict"
  [[ "$verdict" != *MISSED* ]] || missed=1
}

run32=()
how32=native
if [ "$emulated" -eq 1 ]; then
  run32=(qemu-i386)
  how32=qemu
fi
echo
echo "=== Studies: 64-bit native vs 32-bit $([ "$emulated" -eq 1 ] && echo "under qemu-i386" || echo native) (seconds, best of $runs)"
echo "64-bit: $program64"
echo "32-bit: ${run32[*]} $program32"
printf '%-12s %-8s %10s %12s %9s   %s\n' study phase 64-bit "32-bit/$how32" ratio target
emulation=""
for study in essays300 manpages100 manpage1mb; do
  result64="$(best_of "$data/$study" "$program64")"
  result32="$(best_of "$data/$study" "${run32[@]}" "$program32")"
  read -r whole64 extract64 compare64 <<<"$result64"
  read -r whole32 extract32 compare32 <<<"$result32"
  if [ "$emulated" -eq 1 ]; then
    result64s="$(best_of "$data/$study" qemu-x86_64 "$program64s")"
    read -r whole64s _ _ <<<"$result64s"
    emulation+="$(awk -v s="$study" -v n="$whole64" -v e="$whole64s" -v w="$whole32" 'BEGIN {
      printf "%-12s %10.3f %14.3f %9.2fx %12.3f %9.2fx\n", s, n, e, e / n, w, w / e }')"$'\n'
  fi
  case "$study" in
    manpages100) compare_target=8 whole_target=- ;;
    manpage1mb) compare_target=- whole_target=4 ;;
    *) compare_target=- whole_target=- ;;
  esac
  row "$study" extract "$extract64" "$extract32" -
  [ "$compare64" = - ] || row "$study" compare "$compare64" "$compare32" "$compare_target"
  row "$study" whole "$whole64" "$whole32" "$whole_target"
done
if [ "$emulated" -eq 1 ]; then
  echo
  echo "=== Emulation alone: whole runs of the same 64-bit code, static, under qemu-x86_64 (best of $runs)"
  printf '%-12s %10s %14s %10s %12s %10s\n' study 64-bit 64-bit/qemu emulation 32-bit/qemu width
  printf '%s' "$emulation"
fi

# The scale figures on the machine's manual pages: sim_text, the file-creation floor, memory.
# TX_BENCH_SCALE=0 skips them (they take several minutes).
if [ "${TX_BENCH_SCALE:-1}" != 0 ]; then
  echo
  echo "== Scale (scripts/bench_study.sh)"
  bash "$root/scripts/bench_study.sh"
fi
[ "$missed" -eq 0 ] || { echo "a 32-bit ratio missed its target"; exit 1; }
