#!/usr/bin/env bash
# Hostile inputs, kills at random moments and two runs at once, against the real txcollusion: a
# table of cases, each with its input, the exit status it must give and a line its standard
# streams or log must hold. Every run has a timeout, so a hang is a failure, never a stall.
#
#   scripts/hostile_tests.sh [PROGRAM]     (default: TX_PROGRAM, else build/linux/collusion/txcollusion)
#
# HOSTILE_BIG=0 skips the 200 MB document (it takes a few seconds); KILL_SECONDS bounds the kill
# test (30 by default). Cases that need a non-root user or a mount say so and are skipped when
# that is impossible. The last line is "N passed, N failed, N skipped"; the status is non-zero
# when any case failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-${TX_PROGRAM:-$root/build/linux/collusion/txcollusion}}"
program="$(realpath "$program")"
[ -x "$program" ] || { echo "no program at $program"; exit 2; }
messages="$root/example/messages-en.txt"
work="$(mktemp -d /tmp/txhostile.XXXXXX)"
chmod 755 "$work"
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/scripts/test_lib.sh"

# A study folder with three small documents and every output in out/; extra lines go to the
# configuration after the defaults (a later key wins).
new_study() {
  local dir="$work/$1"
  shift
  mkdir -p "$dir/docs" "$dir/out"
  printf 'the cat sat on the mat and the dog sat on the log\n' >"$dir/docs/a.txt"
  printf 'the cat sat on the mat while the dog ran off\n' >"$dir/docs/b.txt"
  printf 'a dog sat on the log and the cat ran away\n' >"$dir/docs/c.txt"
  {
    printf 'interLangFileName=%s\nsaveLogIn=out\ndirVocabularies=out\ndirReports=out\n' "$messages"
    printf 'isToshowLog=1\nisToshowWarning=1\ncollusionMode=3\ngramsSize=2\n'
    printf 'file1=docs/a.txt\nfile2=docs/b.txt\nfile3=docs/c.txt\n'
    local line
    for line in "$@"; do printf '%s\n' "$line"; done
  } >"$dir/study.cfg"
  echo "$dir"
}

# run DIR [CONFIG] [RUNNER...]: runs the program in DIR with a timeout; sets status, output (the
# standard streams) and log (out/log.log, if any).
run() {
  local dir="$1" config="${2:-study.cfg}"
  shift 2 2>/dev/null || shift $#
  output="$(cd "$dir" && timeout -k 5 "${RUN_TIMEOUT:-60}" "$@" "$program" "$config" 2>&1)"
  status=$?
  log="$(cat "$dir/out/log.log" 2>/dev/null)"
}

# expect_run NAME STATUS PATTERN: the last run's status, and PATTERN (fixed text) in its streams or log.
expect_run() {
  local name="$1" want="$2" pattern="$3"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "$name" "timed out (a hang)"
  elif [ "$status" -ne "$want" ]; then
    fail "$name" "exit status $status, want $want; output: $(head -c 300 <<<"$output")"
  elif [ -n "$pattern" ] && ! grep -qF -- "$pattern" <<<"$output"$'\n'"$log"; then
    fail "$name" "no \"$pattern\" in the output or log; output: $(head -c 300 <<<"$output"); log: $(tail -c 400 <<<"$log")"
  else
    pass "$name"
  fi
}

can_drop_to_nobody() { [ "$(id -u)" -eq 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; }
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

echo "program: $program"

# ----- documents no text program expects
d="$(new_study binary_nul)"
printf 'one\0two\0\0three four\0five six' >"$d/docs/a.txt"
run "$d"; expect_run "document with NUL bytes: read as data, study completes" 0 "Vocabulary and report files saved."

d="$(new_study elf)"
cp /bin/true "$d/docs/a.txt"
run "$d"; expect_run "ELF file as document: read as data" 0 "Vocabulary and report files saved."

d="$(new_study random_bytes)"
head -c 300000 /dev/urandom >"$d/docs/a.txt"
run "$d"; expect_run "random bytes as document" 0 "Vocabulary and report files saved."

d="$(new_study ten_mb_word)"
head -c 10000000 /dev/zero | tr '\0' 'x' >"$d/docs/a.txt"
run "$d"; expect_run "a 10 MB word" 0 "Vocabulary and report files saved."

if [ "${HOSTILE_BIG:-1}" = 1 ]; then
  d="$(new_study big_line)"
  yes 'lorem ipsum dolor sit amet' | head -c 200000000 | tr '\n' ' ' >"$d/docs/a.txt"
  RUN_TIMEOUT=150 run "$d"; expect_run "a 200 MB single-line document" 0 "Vocabulary and report files saved."
  rm -f "$d/docs/a.txt" "$d"/out/*
else
  skip "a 200 MB single-line document" "HOSTILE_BIG=0"
fi

# ----- special files: read only regular files, never block
d="$(new_study fifo_document)"
rm "$d/docs/a.txt" && mkfifo "$d/docs/a.txt"
run "$d"; expect_run "FIFO as document: a warning, the others compared" 0 "Document removed from the study: docs/a.txt"

d="$(new_study device_document "file1=/dev/zero")"
run "$d"; expect_run "/dev/zero as document: a warning, no memory exhausted" 0 "Document removed from the study: /dev/zero"

d="$(new_study fifo_config)"
mkfifo "$d/fifo.cfg"
run "$d" fifo.cfg; expect_run "FIFO as configuration: an error" 255 "file_not_regular: fifo.cfg"

d="$(new_study device_config)"
run "$d" /dev/zero; expect_run "/dev/zero as configuration: an error" 255 "file_not_regular: /dev/zero"

d="$(new_study fifo_lists "languageFileName=lists.txt" "removeStopWords=1")"
mkfifo "$d/lists.txt"
run "$d"; expect_run "FIFO as lists file: no lists, study completes" 0 "Vocabulary and report files saved."

d="$(new_study fifo_catalogue "interLangFileName=messages.txt")"
mkfifo "$d/messages.txt"
run "$d"; expect_run "FIFO as catalogue: an error" 255 "file_not_regular: messages.txt"

d="$(new_study directory_config)"
run "$d" docs; expect_run "a folder as configuration: an error" 255 "the configuration path is a folder, not a file: docs"

if can_drop_to_nobody; then
  d="$(new_study unreadable_document)"
  chmod -R a+rwX "$d" && chmod 000 "$d/docs/a.txt"
  run "$d" study.cfg "${as_nobody[@]}"
  expect_run "document without read permission (as nobody): a warning, the others compared" 0 \
    "Document removed from the study: docs/a.txt"
  d="$(new_study unreadable_config)"
  chmod -R a+rwX "$d" && chmod 000 "$d/study.cfg"
  run "$d" study.cfg "${as_nobody[@]}"
  expect_run "configuration without read permission (as nobody): not readable, not missing" 255 "file_not_readable: study.cfg"
  d="$(new_study readonly_output)"
  chmod -R a+rwX "$d" && chmod 555 "$d/out"
  run "$d" study.cfg "${as_nobody[@]}"
  expect_run "read-only output folder (as nobody): every lost output named, status 1" 1 "could not write"
else
  skip "document, configuration and output folder without permission" "cannot run as nobody here"
fi

# ----- the configuration
d="$(new_study many_entries)"
{
  printf 'interLangFileName=%s\nsaveLogIn=out\ndirVocabularies=out\ndirReports=out\nisToshowLog=1\n' "$messages"
  printf 'file1=docs/a.txt\nfile2=docs/b.txt\n'
  seq 3 100000 | sed 's|.*|file&=docs/missing&.txt|'
} >"$d/study.cfg"
run "$d"; expect_run "100,000 fileN entries" 0 "Vocabulary and report files saved."

d="$(new_study bad_settings "gramsSize=abc" "collusionMode=4" "threads=-2" "minSimilarity=2")"
run "$d"
expect_run "non-numeric and out-of-range settings: a warning each, defaults used" 0 \
  "Setting not usable, its value ignored: gramsSize=abc (3 used)"
expect_run "  ... collusionMode=4" 0 "collusionMode=4 (3 used)"

d="$(new_study gap "file5=docs/c.txt")"
sed -i '/^file3=/d' "$d/study.cfg"
run "$d"; expect_run "a gap in the fileN numbers: the ignored entries named" 0 "ends at the missing entry file3; ignored: file5"

d="$(new_study no_folder "file3=c.txt")"
run "$d"; expect_run "a fileN entry without a folder: named" 0 "not added: c.txt"

d="$(new_study single_document)"
rm "$d/docs/b.txt" "$d/docs/c.txt"
run "$d"; expect_run "mode 3 with one loadable document: says there is no pair" 1 "no pair to compare: docs/a.txt"

d="$(new_study format_texts "interLangFileName=messages.txt")"
printf 'log_start_collusion=%%s %%n %%S%%S %%d\n' >"$d/messages.txt"
run "$d"; expect_run "catalogue texts with %s %n %S%S are never formats" 0 "%s %n %S %d"

d="$(new_study bom_config)"
printf '\xEF\xBB\xBFcollusionMode=1\n' | cat - "$d/study.cfg" | grep -v '^collusionMode=3' >"$d/bom.cfg"
run "$d" bom.cfg
if [ -e "$d/out/a.txt.b.txt" ]; then fail "byte-order mark before the first configuration key" "mode 3 ran"; else
  expect_run "byte-order mark before the first configuration key: the key is read" 0 "Collusion study ended."; fi

d="$(new_study bom_catalogue "interLangFileName=messages.txt")"
printf '\xEF\xBB\xBFlog_start_collusion=Started here\n' >"$d/messages.txt"
run "$d"; expect_run "byte-order mark at the start of the catalogue" 0 "Started here"

d="$(new_study bom_cr_lists "languageFileName=lists.txt" "removeStopWords=1" "gramsSize=1" "collusionMode=1")"
printf '\xEF\xBB\xBF[start stopWords]\rthe\rcat\r[stop stopWords]\r' >"$d/lists.txt"
run "$d"
if grep -qx 'cat' <(tr -d '\r' <"$d/out/a.voc"); then fail "CR-only lists file with a byte-order mark" "stop word kept"; else
  expect_run "CR-only lists file with a byte-order mark: its stop words removed" 0 "Stop words removed"; fi

d="$(new_study cr_config)"
tr '\n' '\r' <"$d/study.cfg" >"$d/cr.cfg"
run "$d" cr.cfg; expect_run "CR-only configuration" 0 "Vocabulary and report files saved."

d="$(new_study long_path)"
long="$(printf 'x%.0s' $(seq 1 5000))"
run "$d" "$long"; expect_run "configuration path over 4,096 bytes: an error" 255 "the configuration file was not found"
d="$(new_study long_output "dirVocabularies=$d/$long")"
run "$d"; expect_run "output folder path over 4,096 bytes: named before any work, status 1" 1 "dirVocabularies names does not exist"

d="$(new_study output_is_file "dirReports=docs/a.txt")"
run "$d"; expect_run "output folder that is a file: named before any work, status 1" 1 "dirReports names does not exist or is not a folder"

d="$(new_study output_name_taken)"
mkdir "$d/out/a.txt.b.txt"
run "$d"; expect_run "a folder under an output's name: named, status 1" 1 "could not write"

# Run as nobody, so that a program that still writes at the root cannot leave files there.
if can_drop_to_nobody; then
  for key in saveLogIn dirVocabularies dirReports; do
    d="$(new_study "missing_$key")"
    sed -i "/^$key=/d" "$d/study.cfg"
    chmod -R a+rwX "$d"
    run "$d" study.cfg "${as_nobody[@]}"
    expect_run "no $key: an error naming it, status 1" 1 "$key"
    written="$(ls -A "$d/out" | tr '\n' ' ')"
    [ -z "$written" ] && pass "  ... no $key: nothing written" || fail "  ... no $key" "something was written: $written"
  done
else
  skip "output folder keys missing" "cannot run as nobody here"
fi

# ----- a full disk: what is left is whole, what is lost is named
d="$(new_study full_disk "gramsSize=1")"
for name in a b c d e f; do
  head -c 400000 /dev/urandom | od -An -tx2 | tr -s ' \n' ' ' >"$d/docs/$name.txt"
done
printf 'file4=docs/d.txt\nfile5=docs/e.txt\nfile6=docs/f.txt\n' >>"$d/study.cfg"
run "$d"
if [ "$status" -ne 0 ]; then
  fail "full disk" "the clean run failed: $output"
else
  mv "$d/out" "$d/clean" && mkdir "$d/out"
  if mount -t tmpfs -o size=1m tmpfs "$d/out" 2>/dev/null; then
    mounted="$d/out"
    run "$d"
    expect_run "full disk (1 MB tmpfs): status 1, the lost outputs named" 1 "could not write"
    bad=""
    for file in "$d"/out/*; do
      name="$(basename "$file")"
      [ "$name" = log.log ] && continue
      cmp -s "$file" "$d/clean/$name" || bad="$bad $name"
    done
    [ -z "$bad" ] && pass "  ... every file left on the full disk is whole" || fail "  ... full disk" "differs:$bad"
    umount "$d/out" && mounted=""
  else
    skip "full disk" "mount -t tmpfs refused here"
  fi
fi

# ----- two runs at once into the same folders: each file whole and from one of them
d="$(new_study concurrent "gramsSize=1")"
for name in a b c d e f; do
  head -c 300000 /dev/urandom | od -An -tx2 | tr -s ' \n' ' ' >"$d/docs/$name.txt"
done
printf 'file4=docs/d.txt\nfile5=docs/e.txt\nfile6=docs/f.txt\n' >>"$d/study.cfg"
sed 's/^gramsSize=1$/gramsSize=2/' "$d/study.cfg" >"$d/other.cfg"
run "$d" study.cfg && mv "$d/out" "$d/one" && mkdir "$d/out"
run "$d" other.cfg && mv "$d/out" "$d/two" && mkdir "$d/out"
mixed=0
for round in 1 2 3 4 5; do
  (cd "$d" && timeout 60 "$program" study.cfg >/dev/null 2>&1) &
  (cd "$d" && timeout 60 "$program" other.cfg >/dev/null 2>&1) &
  wait
  for file in "$d"/out/*; do
    name="$(basename "$file")"
    [ "$name" = log.log ] && continue
    cmp -s "$file" "$d/one/$name" || cmp -s "$file" "$d/two/$name" || { mixed=$((mixed + 1)); echo "  mixed: round $round $name"; }
  done
done
[ $mixed -eq 0 ] && pass "two runs at once, 5 rounds: every file whole and from one run" || fail "two runs at once" "$mixed mixed files"

# ----- killed at any moment: no file short under its final name; earlier outputs whole until replaced
d="$(new_study killed "gramsSize=1")"
for i in $(seq 1 12); do
  head -c 400000 /dev/urandom | od -An -tx2 | tr -s ' \n' ' ' >"$d/docs/k$i.txt"
  printf 'file%d=docs/k%d.txt\n' $((i + 3)) "$i" >>"$d/study.cfg"
done
sed 's/^gramsSize=1$/gramsSize=2/' "$d/study.cfg" >"$d/earlier.cfg"
run "$d" study.cfg && mv "$d/out" "$d/clean" && mkdir "$d/out"
run "$d" earlier.cfg && mv "$d/out" "$d/earlier" && mkdir "$d/out"
begin=$(date +%s%N)
(cd "$d" && "$program" study.cfg >/dev/null 2>&1)
span_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
# kill_midway CONFIG FROM: runs the study of CONFIG in $d and kills it at a random moment between
# FROM and the whole of a run of span_ms milliseconds.
kill_midway() {
  (cd "$d" && exec "$program" "$1" >/dev/null 2>&1) &
  local pid=$!
  sleep "$(awk -v r=$RANDOM -v s="$span_ms" -v f="$2" 'BEGIN { printf "%.3f", (f + (1 - f) * r / 32768) * s / 1000 }')"
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
  kills=$((kills + 1))
}
kills=0
short=0
leftover=0
deadline=$((SECONDS + ${KILL_SECONDS:-30}))
while [ $SECONDS -lt $deadline ]; do
  rm -rf "$d/out" && cp -r "$d/earlier" "$d/out"
  kill_midway study.cfg 0
  for file in "$d"/out/*; do
    name="$(basename "$file")"
    case "$name" in
      ~tx*.tmp) leftover=$((leftover + 1)); continue ;;
      log.log) tail -c 40 "$file" | grep -q 'ended' || { short=$((short + 1)); echo "  short log after kill $kills"; }; continue ;;
    esac
    cmp -s "$file" "$d/clean/$name" || cmp -s "$file" "$d/earlier/$name" || { short=$((short + 1)); echo "  short: $name after kill $kills"; }
  done
done
echo "  kills tried: $kills over a run of ${span_ms} ms; temporary files left by killed runs: $leftover"
[ $short -eq 0 ] && pass "killed at $kills random moments: no output short under its final name" ||
  fail "killed at random moments" "$short files neither the earlier nor the new whole file"

# ----- the archive: two runs adding at once both land; a run killed while adding leaves it as
# it was or complete, never damaged
d="$(new_study archive "gramsSize=2")"
for i in $(seq 1 400); do
  head -c 3000 /dev/urandom | od -An -tx2 | tr -s ' \n' ' ' >"$d/docs/a$i.txt"
done
make_config() {  # NAME FIRST LAST: documents aFIRST .. aLAST added to the archive, mode 1
  {
    printf 'saveLogIn=out\ndirVocabularies=out\ncollusionMode=1\ngramsSize=2\narchive=archive.db\narchiveAdd=1\n'
    local n=1 i
    for i in $(seq "$2" "$3"); do printf 'file%d=docs/a%d.txt\n' $n "$i"; n=$((n + 1)); done
  } >"$d/$1"
}
archived() { sqlite3 "$d/archive.db" 'SELECT count(*) FROM documents' 2>&1; }
make_config first.cfg 1 50
make_config second.cfg 51 100
make_config big.cfg 101 400
(cd "$d" && timeout 120 "$program" first.cfg >/dev/null 2>&1) &
(cd "$d" && timeout 120 "$program" second.cfg >/dev/null 2>&1) &
wait
[ "$(archived)" = 100 ] && pass "two runs adding to one archive at once: both land (100 documents)" ||
  fail "two runs adding to one archive at once" "$(archived) documents, want 100"
cp "$d/archive.db" "$d/before.db"
begin=$(date +%s%N)
(cd "$d" && "$program" big.cfg >/dev/null 2>&1)
span_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
[ "$(archived)" = 400 ] || fail "archive kill test setup" "$(archived) documents after the whole run, want 400"
kills=0
bad=0
midway=0
counts=""
deadline=$((SECONDS + ${KILL_SECONDS:-30} / 2))
while [ $SECONDS -lt $deadline ]; do
  cp "$d/before.db" "$d/archive.db" && rm -f "$d/archive.db-journal"
  # The add comes last: most kills fall in its second half.
  kill_midway big.cfg 0.4
  [ -e "$d/archive.db-journal" ] && midway=$((midway + 1))
  # The shell rolls a killed add back, as the next run would.
  check="$(sqlite3 "$d/archive.db" 'PRAGMA integrity_check' 2>&1)"
  count="$(archived)"
  counts="$counts $count"
  if [ "$check" != ok ] || { [ "$count" != 100 ] && [ "$count" != 400 ]; }; then
    bad=$((bad + 1))
    echo "  after kill $kills: integrity $check, $count documents"
  fi
done
echo "  archive kills tried: $kills over a run of ${span_ms} ms, $midway of them during the add" \
  "(a journal left); documents after each:$counts"
[ $bad -eq 0 ] && pass "killed while adding at $kills random moments: the archive as before or complete" ||
  fail "killed while adding to the archive" "$bad archives damaged or half added"

echo
finish skipped
