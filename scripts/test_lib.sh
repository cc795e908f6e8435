# What the shell test scripts share, sourced by each: the pass and fail counters with their lines,
# the summary line other tooling reads ("N passed, N failed"), and the run log with its times
# masked as the C++ tests mask it (tests/support/masked_log.h).

passed=0
failed=0
skipped=0

# pass NAME; fail NAME [WHY]; skip NAME WHY: one line each, counted.
pass() {
  passed=$((passed + 1))
  echo "ok    $1"
}
fail() {
  failed=$((failed + 1))
  if [ $# -ge 2 ]; then
    echo "FAIL  $1: $2"
  else
    echo "FAIL  $1"
  fi
}
skip() {
  skipped=$((skipped + 1))
  echo "skip  $1: $2"
}

# expect NAME ACTUAL WANTED: passes when the two texts are the same.
expect() {
  if [ "$2" == "$3" ]; then
    pass "$1"
  else
    fail "$1" "got [$2], want [$3]"
  fi
}

# finish [skipped]: the summary line, "N passed, N failed" (then ", N skipped" when asked); the
# status is non-zero when anything failed, so that a script can end with it.
finish() {
  local line="$passed passed, $failed failed"
  if [ "${1:-}" = skipped ]; then
    line+=", $skipped skipped"
  fi
  echo "$line"
  [ "$failed" -eq 0 ]
}

# masked_log FILE: the run log with each entry's time stamp read as "<stamp>", each elapsed mark
# as " [<elapsed>]" and "\" as "/", so that runs at other times, or on Windows, compare equal.
masked_log() {
  sed -E -e 's/^\(([0-9])\) [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: /(\1) <stamp>: /' \
    -e 's/ \[[0-9]{2,}:[0-9]{2}:[0-9]{2}\.[0-9]{2}\]/ [<elapsed>]/g' -e 's#\\#/#g' "$1"
}
