#!/usr/bin/env bash
# scripts/test_lib.sh as the test scripts use it: the verdict lines, the summary line that other
# tooling reads, the status a script ends with, and a script under set -e carried on past a failure.
#   tests/support/test_lib_test.sh
set -u
lib="$(cd "$(dirname "$0")/../.." && pwd)/scripts/test_lib.sh"
problems=0

# check NAME SNIPPET STATUS OUTPUT: SNIPPET run in a fresh shell with the helpers sourced.
check() {
  local got status
  got="$(bash -c "source '$lib'; $2" 2>&1)"
  status=$?
  if [ "$status" -ne "$3" ] || [ "$got" != "$4" ]; then
    problems=$((problems + 1))
    printf 'FAILED %s: status %s (want %s), output:\n%s\nwanted:\n%s\n' "$1" "$status" "$3" "$got" "$4"
  fi
}

check "all passed" 'pass a; pass b; finish' 0 $'ok    a\nok    b\n2 passed, 0 failed'
check "one failed" 'pass a; fail b "no output"; fail c; finish' 1 \
  $'ok    a\nFAIL  b: no output\nFAIL  c\n1 passed, 2 failed'
check "skips counted when asked" 'skip a "no tmpfs"; pass b; finish skipped' 0 \
  $'skip  a: no tmpfs\nok    b\n1 passed, 0 failed, 1 skipped'
check "skips not shown unless asked" 'skip a "no tmpfs"; finish' 0 $'skip  a: no tmpfs\n0 passed, 0 failed'
check "nothing run" 'finish' 0 '0 passed, 0 failed'
check "expect compares texts" 'expect same "a b" "a b"; expect differs "a" "a "; finish' 1 \
  $'ok    same\nFAIL  differs: got [a], want [a ]\n1 passed, 1 failed'
check "a script under set -e goes on after a failure" 'set -e; fail a; skip b c; pass d; finish; echo after' 1 \
  $'FAIL  a\nskip  b: c\nok    d\n1 passed, 1 failed'
check "a script ends with the summary's status" 'fail a >/dev/null; finish >/dev/null; echo "status $?"' 0 'status 1'

if [ "$problems" -ne 0 ]; then
  echo "$problems problems"
  exit 1
fi
echo "test_lib.sh: every case as expected"
