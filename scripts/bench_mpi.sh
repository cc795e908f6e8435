#!/bin/bash
# The cluster program's scaling figures: for each study size, the single-process program and
# txcollusion-mpi at 1, 2 and 4 processes on one machine, with minSimilarity (0.5 unless
# TX_BENCH_MINIMUM says otherwise): wall time, peak memory (the largest process's), bytes the
# processes sent each other per document.
#   scripts/bench_mpi.sh [SIZE ...]     (10000 50000 by default)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
source "$ROOT/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}" libbenchmark-dev time
BUILD=${TX_BENCH_BUILD:-$ROOT/build/bench-mpi}
WORK=${TX_BENCH_WORK:-/tmp/txbench-mpi}
MINIMUM=${TX_BENCH_MINIMUM:-0.5}
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(10000 50000)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF -DTX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" -j2 --target txcollusion txcollusion-mpi txbench_archive_corpus >/dev/null
MPIRUN=(mpirun --oversubscribe --allow-run-as-root)

printf '| documents | run | wall s | peak MB (largest process) | exchanged bytes per document |\n'
printf '|---:|---|---:|---:|---:|\n'
for size in "${SIZES[@]}"; do
  dir=$WORK/$size
  if [ ! -f "$dir/done" ]; then
    rm -rf "$dir"
    # Every tenth document a member of this year's class, which copies from the earlier ones.
    "$BUILD/bench/txbench_archive_corpus" "$dir" $((size - size / 10)) $((size / 10))
    touch "$dir/done"
  fi
  config() {  # NAME: a mode-3 study of every document with the minimum, writing into NAME
    rm -rf "${dir:?}/$1"
    mkdir -p "$dir/$1/voc" "$dir/$1/rep"
    {
      printf 'interLangFileName=%s\nlanguageFileName=%s\n' "$ROOT/example/messages-en.txt" "$dir/lists.txt"
      printf 'saveLogIn=%s\ndirVocabularies=%s\ndirReports=%s\n' "$dir/$1" "$dir/$1/voc" "$dir/$1/rep"
      printf 'isToshowLog=1\nisToshowWarning=1\ncollusionMode=3\nremovePontuation=1\nlowerCase=1\n'
      printf 'removeStopWords=1\nminSimilarity=%s\n' "$MINIMUM"
      k=1
      for ((i = 0; i < size / 10; ++i)); do echo "file$k=$dir/class/new$i.txt"; k=$((k + 1)); done
      for ((i = 0; i < size - size / 10; ++i)); do echo "file$k=$dir/archive/essay$i.txt"; k=$((k + 1)); done
    } >"$dir/$1.cfg"
  }
  config single
  /usr/bin/time -f '%e %M' -o "$dir/time" "$BUILD/collusion/txcollusion" "$dir/single.cfg" >/dev/null
  read -r wall peak <"$dir/time"
  printf '| %s | one process | %s | %s | - |\n' "$size" "$wall" $((peak / 1024))
  for ranks in 1 2 4; do
    config "mpi$ranks"
    /usr/bin/time -f '%e' -o "$dir/time" env TXCOLLUSION_MPI_STATS=1 "${MPIRUN[@]}" -np "$ranks" \
      "$BUILD/collusion/txcollusion-mpi" "$dir/mpi$ranks.cfg" >/dev/null 2>"$dir/stats"
    read -r wall <"$dir/time"
    sent=$(awk '/^rank/ {s += $4} END {print s}' "$dir/stats")
    peak=$(awk '/^rank/ {if ($7 > p) p = $7} END {print p}' "$dir/stats")
    same=$(diff -r -q -x log.log "$dir/single" "$dir/mpi$ranks" >/dev/null && echo "" || echo " (OUTPUTS DIFFER)")
    printf '| %s | %s processes%s | %s | %s | %s |\n' "$size" "$ranks" "$same" "$wall" $((peak / 1024)) $((sent / size))
  done
done
