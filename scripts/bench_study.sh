#!/usr/bin/env bash
# Study benchmark: txcollusion on the machine's own manual pages, against sim_text and against a
# plain file-creation floor, with peak memory; prints one line per figure.
#
# Environment: TX_BENCH_BIN  a txcollusion to measure (default: a Release build of this tree)
#              TX_BENCH_BUILD its build folder (default build/bench-study)
#              TX_BENCH_WORK  scratch folder (default /tmp/tx-bench-study; the rendered pages are kept)
#              TX_BENCH_STEPS steps to run (default: all): sim save throughput mode2 minsim html names stopwords large
#              TX_BENCH_LARGE_MB size of the large step's document (default 210)
#              TX_BENCH_SAVE_RUNS rounds of the save study and its floors (default 3)
#              TX_BENCH_HTML_ROUNDS rounds of each layout of the html step (default 1)
#              TX_BENCH_FS_GB size of each fresh file system's image file (default 12, sparse)
#
# Every writing run gets a fresh ext4 file system of its own, made in an image file and
# loop-mounted, removed after: what one run left on a disk (write-back, freed blocks, grown
# folders) then never slows the next. Where that cannot be done (no loop devices, not root),
# each run writes to a fresh folder after a sync, and the script says so.
set -eu  # no pipefail: head ends the pipes it reads early

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
source "$ROOT/scripts/packages.sh"
ensure_packages man-db groff-base manpages time similarity-tester g++ cmake ninja-build libbenchmark-dev e2fsprogs mount

WORK=${TX_BENCH_WORK:-/tmp/tx-bench-study}
STEPS=${TX_BENCH_STEPS:-sim save throughput mode2 minsim html names stopwords large}
BUILD=${TX_BENCH_BUILD:-$ROOT/build/bench-study}
mkdir -p "$WORK"

if [ -z "${TX_BENCH_BIN:-}" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF -DTX_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build "$BUILD" -j2 --target txcollusion txbench_essays >/dev/null
  TX_BENCH_BIN=$BUILD/collusion/txcollusion
fi
ESSAYS=${TX_BENCH_ESSAYS:-$BUILD/bench/txbench_essays}
BIN=$TX_BENCH_BIN
FLOOR=$WORK/floor_files
[ "$FLOOR" -nt "$ROOT/bench/floor_files.cpp" ] || g++ -O2 -std=c++17 -pthread -o "$FLOOR" "$ROOT/bench/floor_files.cpp"

# fresh_fs: FS becomes the root of a file system no run has written to.
LOOP=yes
FS=""
fresh_fs() {
  drop_fs
  FS=$WORK/fs
  local image=$WORK/fs.img
  mkdir -p "$FS"
  if [ "$LOOP" = yes ]; then
    # Inode tables and journal written now, not by the kernel in the background of the run.
    if truncate -s "${TX_BENCH_FS_GB:-12}G" "$image" &&
      mkfs.ext4 -q -F -N 1500000 -E lazy_itable_init=0,lazy_journal_init=0 "$image" 2>"$WORK/mkfs.err" &&
      mount -o loop "$image" "$FS" 2>"$WORK/mount.err"; then
      sync
      return
    fi
    LOOP=no
    rm -f "$image"
    echo "(no loop-mounted file system here: $(cat "$WORK/mkfs.err" "$WORK/mount.err" 2>/dev/null | head -1);" \
      "each run writes to a fresh folder after a sync instead)"
  fi
  sync
}
drop_fs() {
  [ -n "$FS" ] || return 0
  if mountpoint -q "$FS"; then umount "$FS"; fi
  rm -rf "$FS" "$WORK/fs.img"
  FS=""
}
trap drop_fs EXIT

want() { [[ " $STEPS " == *" $1 "* ]]; }

# Renders the first $1 manual pages (sorted by path) to plain text, skipping near-empty ones;
# kept across runs.
corpus() {
  local count=$1 dir=$WORK/pages
  mkdir -p "$dir"
  if [ "$(find "$dir" -name '*.txt' | wc -l)" -lt "$count" ]; then
    find /usr/share/man/man1 /usr/share/man/man8 /usr/share/man/man5 /usr/share/man/man3 /usr/share/man/man7 \
      -maxdepth 1 -type f -name '*.gz' | sort | head -n $((count * 13 / 10)) |
      xargs -P 2 -n 50 sh -c 'for f; do o='"$dir"'/$(basename "$f" .gz).txt; [ -s "$o" ] && continue;
        zcat "$f" | groff -man -Tascii -P-c -P-b -P-u -P-o 2>/dev/null > "$o"; done' sh
    find "$dir" -name '*.txt' -size -300c -delete
  fi
  find "$dir" -name '*.txt' | sort | head -n "$count"
}

# The elapsed mark of the log entry with the given text, in seconds.
phase() {
  grep -F "$2" "$1" | tail -1 | grep -o '\[[0-9:.]*\]' | tr -d '[]' | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }'
}

# study NAME EXTRA-SETTINGS FILE-LIST: runs one study, leaves $OUT, sets WALL, RSS_MB and the phases.
study() {
  local name=$1 extra=$2 list=$3 n=0
  fresh_fs
  OUT=$FS/out-$name
  mkdir -p "$OUT/rep" "$OUT/voc" "$OUT/html"
  {
    echo "interLangFileName=$ROOT/example/messages-en.txt"
    echo "languageFileName=${LISTS:-$ROOT/example/lists-en.txt}"
    echo "saveLogIn=$OUT"
    echo "dirVocabularies=$OUT/voc"
    echo "dirReports=$OUT/rep"
    echo "isToshowLog=1"
    echo "isToshowWarning=1"
    echo "gramsSize=3"
    echo "removePontuation=1"
    echo "removeNumbers=1"
    echo "lowerCase=1"
    echo "removeStopWords=1"
    printf '%b' "$extra"
    while read -r file; do n=$((n + 1)); echo "file$n=$file"; done < "$list"
  } > "$WORK/$name.cfg"
  sync
  /usr/bin/time -v -o "$WORK/$name.time" "$BIN" "$WORK/$name.cfg" >/dev/null 2>&1 || echo "  ($name: exit status $?)"
  WALL=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$WORK/$name.time")
  RSS_MB=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$WORK/$name.time")
  local log=$OUT/log.log
  PREP=$(phase "$log" "All documents preprocessed.")
  EXTRACT=$(phase "$log" "Chunks extracted from all documents.")
  COMPARE=$(phase "$log" "Vocabularies compared.")
  SAVE=$(phase "$log" "Vocabulary and report files saved.")
  FILES=$(find "$OUT/rep" "$OUT/voc" -type f | wc -l)
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

echo "txcollusion: $BIN"
if want sim || want save; then
  corpus 1000 > "$WORK/1k.list"
  if want sim; then
    /usr/bin/time -v -o "$WORK/sim.time" sim_text -p -t 20 $(cat "$WORK/1k.list") >/dev/null 2>&1 || true
    SIM=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$WORK/sim.time")
    SIM_MB=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$WORK/sim.time")
    echo "sim_text -p -t 20, 1,000 pages: ${SIM} s wall, ${SIM_MB} MB"
  fi
  # Best of several rounds: even on fresh file systems the machine's pace varies between minutes.
  rounds=1
  want save && rounds=${TX_BENCH_SAVE_RUNS:-3}
  best() { awk -v a="${1:-}" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
  B_SAVE="" B_PREP="" B_FLOOR2="" B_FLOOR1="" B_FLOORU=""
  for _ in $(seq "$rounds"); do
    study m3-1k "" "$WORK/1k.list"
    echo "mode 3, 1,000 pages: preprocess ${PREP} s, extract ${EXTRACT} s, compare ${COMPARE} s (x$(ratio "$COMPARE" "${SIM:-0}") sim_text), save ${SAVE} s, ${FILES} files, peak ${RSS_MB} MB, wall ${WALL} s"
    B_SAVE=$(best "$B_SAVE" "$SAVE")
    B_PREP=$(best "$B_PREP" "$(awk -v p="$PREP" -v e="$EXTRACT" 'BEGIN { print p + e }')")
    if want save; then
      # The same names and sizes in the same folders, in the order the study made them (a fresh
      # file system hands out inode numbers in order; the order of names in a folder decides how
      # much of it each write touches), each floor on a fresh file system of its own.
      (cd "$OUT" && find rep voc -type f -printf '%i %s %p\n') | sort -n | cut -d' ' -f2- > "$WORK/floor.list"
      for floor in "2:--writers 2" "1:--writers 1" "U:--writers 2 --unnamed"; do
        fresh_fs
        mkdir -p "$FS/floor/rep" "$FS/floor/voc"
        sync
        # shellcheck disable=SC2086
        F=$("$FLOOR" ${floor#*:} "$FS/floor" < "$WORK/floor.list")
        case ${floor%%:*} in
          2) B_FLOOR2=$(best "$B_FLOOR2" "$F"); echo "  floor, two plain writers (one per folder): $F s" ;;
          1) B_FLOOR1=$(best "$B_FLOOR1" "$F"); echo "  floor, one plain writer: $F s" ;;
          U) B_FLOORU=$(best "$B_FLOORU" "$F"); echo "  floor, two writers, unnamed file then link: $F s" ;;
        esac
      done
      rm -f "$WORK/floor.list"
    fi
    drop_fs
  done
  if want save; then
    echo "save phase, best of $rounds: $B_SAVE s; x$(ratio "$B_SAVE" "$B_FLOORU") the two-writer floor of the same technique ($B_FLOORU s)," \
      "x$(ratio "$B_SAVE" "$B_FLOOR2") two plain writers ($B_FLOOR2 s), x$(ratio "$B_SAVE" "$B_FLOOR1") one plain writer ($B_FLOOR1 s)"
    WC=""
    for _ in 1 2 3; do
      t0=$(date +%s%N)
      xargs wc -w < "$WORK/1k.list" > /dev/null
      WC=$(best "$WC" "$(awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')")
    done
    echo "preprocessing+extraction, best of $rounds: $B_PREP s; wc -w over the same pages, best of 3: $WC s; throughput x$(ratio "$WC" "$B_PREP") of wc -w"
  fi
fi

if want mode2 || want throughput || want minsim; then
  corpus 10000 > "$WORK/10k.list"
fi
if want mode2 || want throughput; then
  study m2-10k "collusionMode=2\n" "$WORK/10k.list"
  echo "mode 2, 10,000 pages: preprocess ${PREP} s, extract ${EXTRACT} s, compare ${COMPARE} s, save ${SAVE} s, peak ${RSS_MB} MB, wall ${WALL} s"
  if want throughput; then
    WC=$( { /usr/bin/time -f %e wc -w $(cat "$WORK/10k.list") >/dev/null; } 2>&1 | tail -1)
    WORDS=$(cat $(cat "$WORK/10k.list") | wc -w)
    echo "wc -w, the same $WORDS words: ${WC} s; preprocessing+extraction $(awk -v p="$PREP" -v e="$EXTRACT" 'BEGIN { print p + e }') s, throughput x$(ratio "$WC" "$(awk -v p="$PREP" -v e="$EXTRACT" 'BEGIN { print p + e }')") of wc -w"
  fi
  drop_fs
fi

if want minsim; then
  study m3-10k-min "collusionMode=3\nminSimilarity=0.5\n" "$WORK/10k.list"
  echo "mode 3, 10,000 pages, minSimilarity=0.5: compare ${COMPARE} s, ${FILES} files, peak ${RSS_MB} MB, wall ${WALL} s"
  drop_fs
fi

if want html; then
  # About 52,000 pairs with pages, as a large class study gives; the pages' share is the wall time
  # after the save phase's mark.
  # The same study in the class layout (a class key: each document's text written once).
  corpus 3000 > "$WORK/3k.list"
  for layout in plain class; do
    extra="collusionMode=3\nminSimilarity=0.45\nhtmlReport=$WORK/fs/out-html-3k/html\nsummaryFile=$WORK/fs/out-html-3k/summary.csv\n"
    [ "$layout" = class ] && extra="${extra}htmlMinPassageWords=4\n"
    for round in $(seq "${TX_BENCH_HTML_ROUNDS:-1}"); do
      study html-3k "$extra" "$WORK/3k.list"
      # The class layout's pairs are entries of its marks files, shown by one page.
      PAGES=$(( $(find "$OUT/html" -name 'pair-*.html' | wc -l) + $(cat "$OUT"/html/marks-*.js 2>/dev/null | grep -c '^txPair(' || true) ))
      MB=$(du -sm --apparent-size "$OUT/html" | cut -f1)
      BEFORE=$(awk -v a="$PREP" -v b="$EXTRACT" -v c="$COMPARE" -v d="$SAVE" 'BEGIN { print a + b + c + d }')
      HTML=$(awk -v w="$WALL" -v b="$BEFORE" 'BEGIN { printf "%.2f", w - b }')
      echo "mode 3, 3,000 pages, minSimilarity=0.45, htmlReport, $layout layout: $PAGES pages, $MB MB, wall ${WALL} s, pages and index ${HTML} s ($(awk -v h="$HTML" -v w="$WALL" 'BEGIN { printf "%.0f", 100 * h / w }')% of the run)"
      drop_fs
    done
  done
fi

if want names; then
  corpus 2000 > "$WORK/2k.list"
  rm -rf "$WORK/same" && mkdir -p "$WORK/same"
  n=0
  while read -r file; do
    n=$((n + 1)); mkdir -p "$WORK/same/$n"; cp "$file" "$WORK/same/$n/essay.txt"; echo "$WORK/same/$n/essay.txt"
  done < "$WORK/2k.list" > "$WORK/same.list"
  study names-distinct "collusionMode=3\nminSimilarity=${TX_BENCH_NAMES_MIN:-0.3}\n" "$WORK/2k.list"
  DISTINCT=$WALL; DISTINCT_FILES=$FILES; drop_fs
  study names-same "collusionMode=3\nminSimilarity=${TX_BENCH_NAMES_MIN:-0.3}\n" "$WORK/same.list"
  echo "mode 3, 2,000 pages, minSimilarity=${TX_BENCH_NAMES_MIN:-0.3}: distinct names ${DISTINCT} s ($DISTINCT_FILES files), all named essay.txt ${WALL} s ($FILES files): x$(ratio "$WALL" "$DISTINCT")"
  drop_fs; rm -rf "$WORK/same"
fi

if want stopwords; then
  big=$WORK/big/eight-mb.txt
  if [ ! -s "$big" ]; then
    mkdir -p "$WORK/big"
    corpus 2000 | xargs cat | head -c 8000000 > "$big"
  fi
  tr -cs 'A-Za-z' '\n' < "$big" | tr 'A-Z' 'a-z' | sort | uniq -c | sort -k1,1nr -k2 | awk '{ print $2 }' | head -12000 > "$WORK/words"
  for count in 100 12000; do
    { echo "[start stopWords]"; head -n $count "$WORK/words"; echo "[stop stopWords]"; } > "$WORK/stop$count.txt"
    echo "$big" > "$WORK/big.list"
    LISTS=$WORK/stop$count.txt study stop$count "collusionMode=1\n" "$WORK/big.list"
    eval "STOP$count=$PREP"
    drop_fs
  done
  echo "8 MB document: preprocessing with 100 stop words ${STOP100} s, with 12,000 ${STOP12000} s: x$(ratio "$STOP12000" "$STOP100")"
fi

if want large; then
  # One large document of the benchmark's essays, concatenated, so that chunks repeat as in real
  # text; alone (mode 1) and against one essay (mode 2). The target is at most 4 bytes of peak
  # memory per document byte (kBytesPerDocumentByte in documents/document.h).
  big=$WORK/large/essays.txt
  if [ ! -s "$big" ]; then
    [ -x "$ESSAYS" ] || { cmake --build "$BUILD" -j2 --target txbench_essays >/dev/null; ESSAYS=$BUILD/bench/txbench_essays; }
    "$ESSAYS" "$WORK/large/essays" 40 >/dev/null
    cat "$WORK"/large/essays/essay*.txt > "$WORK/large/one.txt"
    : > "$big"
    while [ "$(stat -c %s "$big")" -lt $(( ${TX_BENCH_LARGE_MB:-210} * 1000000 )) ]; do cat "$WORK/large/one.txt" >> "$big"; done
  fi
  BYTES=$(stat -c %s "$big")
  echo "$big" > "$WORK/large1.list"
  { echo "$big"; echo "$WORK/large/essays/essay1.txt"; } > "$WORK/large2.list"
  for mode in 1 2; do
    LISTS=$WORK/large/essays/lists.txt study "large$mode" "collusionMode=$mode\n" "$WORK/large$mode.list"
    echo "mode $mode, one $((BYTES / 1000000)) MB document: peak ${RSS_MB} MB, $(awk -v m="$RSS_MB" -v b="$BYTES" 'BEGIN { printf "%.2f", m * 1048576 / b }') bytes per document byte (target 4), wall ${WALL} s"
    drop_fs
  done
fi
