#!/usr/bin/env bash
# A class against an archive of earlier years: builds an archive of generated essays once (one
# mode-1 run with archiveAdd), then times a class of new essays against it (mode 3, minSimilarity)
# and the same study with every archived essay as an ordinary document (mode 3 over all of them,
# stopped at a time limit). Prints the archive's size per stored chunk occurrence, the times, peak
# memory and the ratio.
#
# Environment: TX_BENCH_BUILD     build folder (default build/bench-archive, Release)
#              TX_BENCH_WORK      scratch folder (default /tmp/tx-bench-archive; the corpus is kept
#                                 there between runs of the same size)
#              TX_BENCH_ARCHIVED  archived essays (default 100000)
#              TX_BENCH_CLASS     new essays (default 100)
#              TX_BENCH_MINIMUM   minSimilarity of both studies (default 0.3)
#              TX_BENCH_ROUNDS    rounds of the class study (default 3)
#              TX_BENCH_LIMIT     seconds the whole mode-3 study may run (default 1800)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
source "$ROOT/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}" libbenchmark-dev time

BUILD=${TX_BENCH_BUILD:-$ROOT/build/bench-archive}
WORK=${TX_BENCH_WORK:-/tmp/tx-bench-archive}
ARCHIVED=${TX_BENCH_ARCHIVED:-100000}
CLASS=${TX_BENCH_CLASS:-100}
MINIMUM=${TX_BENCH_MINIMUM:-0.3}
ROUNDS=${TX_BENCH_ROUNDS:-3}
LIMIT=${TX_BENCH_LIMIT:-1800}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF -DTX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" -j2 --target txcollusion txbench_archive_corpus >/dev/null
BIN=$BUILD/collusion/txcollusion

mkdir -p "$WORK"
if [ "$(cat "$WORK/corpus" 2>/dev/null)" != "$ARCHIVED $CLASS" ]; then
  rm -rf "$WORK/archive" "$WORK/class" "$WORK/corpus" "$WORK/archive.made"
  "$BUILD/bench/txbench_archive_corpus" "$WORK" "$ARCHIVED" "$CLASS"
  echo "$ARCHIVED $CLASS" >"$WORK/corpus"
fi

SETTINGS="lowerCase=1
removePontuation=1
gramsSize=3
isToshowLog=1"
# config NAME OUT: the settings and an output folder; the documents are appended by the caller.
config() {
  rm -rf "${WORK:?}/$2" && mkdir -p "$WORK/$2"
  printf '%s\nsaveLogIn=%s\ndirVocabularies=%s\ndirReports=%s\n' "$SETTINGS" "$WORK/$2" "$WORK/$2" "$WORK/$2" >"$WORK/$1"
}
files() {  # FOLDER PREFIX COUNT FIRST: fileN lines from number FIRST
  awk -v dir="$WORK/$1" -v prefix="$2" -v count="$3" -v first="$4" \
    'BEGIN { for (i = 0; i < count; i++) printf "file%d=%s/%s%d.txt\n", first + i, dir, prefix, i }'
}
# timed LABEL CONFIG: wall seconds and peak resident memory of one run.
timed() {
  /usr/bin/time -f '%e %M' -o "$WORK/time" "$BIN" "$WORK/$2" >/dev/null 2>&1 || true
  read -r seconds kilobytes <"$WORK/time"
  echo "$1: ${seconds} s, peak $((kilobytes / 1024)) MB"
}

if [ ! -s "$WORK/archive.db" ] || [ "$(cat "$WORK/archive.made" 2>/dev/null)" != "$ARCHIVED" ]; then
  rm -f "$WORK/archive.db" "$WORK/archive.made"
  config build.cfg build-out
  printf 'collusionMode=1\narchive=%s\narchiveAdd=1\n' "$WORK/archive.db" >>"$WORK/build.cfg"
  files archive essay "$ARCHIVED" 1 >>"$WORK/build.cfg"
  timed "archive of $ARCHIVED essays built (mode 1, archiveAdd)" build.cfg
  rm -rf "${WORK:?}/build-out"
  echo "$ARCHIVED" >"$WORK/archive.made"
fi
bytes=$(stat -c %s "$WORK/archive.db")
occurrences=$(sqlite3 "$WORK/archive.db" 'SELECT sum(chunks) FROM documents')
postings=$(sqlite3 "$WORK/archive.db" 'SELECT sum(length(entries)) FROM postings')
words=$(sqlite3 "$WORK/archive.db" 'SELECT sum(length(words)) FROM contents')
echo "archive: $bytes bytes for $occurrences stored chunk occurrences:" \
  "$(awk -v b="$bytes" -v o="$occurrences" 'BEGIN { printf "%.2f", b / o }') bytes each" \
  "(postings $(awk -v b="$postings" -v o="$occurrences" 'BEGIN { printf "%.2f", b / o }')," \
  "words $(awk -v b="$words" -v o="$occurrences" 'BEGIN { printf "%.2f", b / o }'))"

config class.cfg class-out
printf 'minSimilarity=%s\narchive=%s\n' "$MINIMUM" "$WORK/archive.db" >>"$WORK/class.cfg"
files class new "$CLASS" 1 >>"$WORK/class.cfg"
if [ -w /proc/sys/vm/drop_caches ]; then
  # As a teacher's first run of the day meets it: nothing of the archive in memory.
  sync && echo 3 >/proc/sys/vm/drop_caches
  timed "class of $CLASS against the archive, cold cache" class.cfg
fi
for round in $(seq 1 "$ROUNDS"); do timed "class of $CLASS against the archive, round $round" class.cfg; done
class_seconds=$(cut -d' ' -f1 "$WORK/time")
echo "  $(grep -o 'log_pairs_compared.*' "$WORK/class-out/log.log"), $(grep -o 'log_pairs_written.*' "$WORK/class-out/log.log")"

config all.cfg all-out
printf 'minSimilarity=%s\n' "$MINIMUM" >>"$WORK/all.cfg"
{ files class new "$CLASS" 1; files archive essay "$ARCHIVED" $((CLASS + 1)); } >>"$WORK/all.cfg"
start=$(date +%s.%N)
if timeout "$LIMIT" /usr/bin/time -f '%e %M' -o "$WORK/time" "$BIN" "$WORK/all.cfg" >/dev/null 2>"$WORK/all.err"; then
  read -r seconds kilobytes <"$WORK/time"
  echo "the same study in mode 3 over all $((ARCHIVED + CLASS)) essays: ${seconds} s, peak $((kilobytes / 1024)) MB"
  echo "  ratio: $(awk -v a="$seconds" -v c="$class_seconds" 'BEGIN { printf "%.0f", a / c }')x"
  # The class's files are those the whole study wrote for its pairs, byte for byte.
  differ=0
  for file in "$WORK"/class-out/*; do
    [ "$(basename "$file")" = log.log ] && continue
    cmp -s "$file" "$WORK/all-out/$(basename "$file")" || differ=$((differ + 1))
  done
  echo "  the class's $(($(ls "$WORK/class-out" | wc -l) - 1)) files against the whole study's: $differ differ"
else
  elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f", e - s }')
  echo "the same study in mode 3 over all $((ARCHIVED + CLASS)) essays: stopped after ${elapsed} s;" \
    "the log had reached: $(tail -n 1 "$WORK/all-out/log.log" 2>/dev/null || echo 'nothing (it is written at the end)')"
  echo "  ratio: more than $(awk -v a="$elapsed" -v c="$class_seconds" 'BEGIN { printf "%.0f", a / c }')x"
fi
