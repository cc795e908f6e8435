# What the shell test scripts share, sourced by each: the run log with its times masked as the C++
# tests mask it (tests/support/masked_log.h).

# masked_log FILE: the run log with each entry's time stamp read as "<stamp>", each elapsed mark
# as " [<elapsed>]" and "\" as "/", so that runs at other times, or on Windows, compare equal.
masked_log() {
  sed -E -e 's/^\(([0-9])\) [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: /(\1) <stamp>: /' \
    -e 's/ \[[0-9]{2,}:[0-9]{2}:[0-9]{2}\.[0-9]{2}\]/ [<elapsed>]/g' -e 's#\\#/#g' "$1"
}
