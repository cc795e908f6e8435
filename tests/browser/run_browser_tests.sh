#!/usr/bin/env bash
# Opens the readable results of a small planted study in headless Chromium: checks through the
# DOM that the shared passages are marked on both sides, saves screenshots, and reads the CSV back
# with Python's csv module. Usage: tests/browser/run_browser_tests.sh BUILD_DIR
set -u
# Without a build folder, the artefacts would be removed and made at the root.
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/test_lib.sh"
artefacts="$build/browser-artefacts"
rm -rf "$artefacts" && mkdir -p "$artefacts/study"
check() {  # name, command...: its output kept among the artefacts
  local name=$1; shift
  if "$@" >"$artefacts/$name.log" 2>&1; then pass "$name"; else fail "$name" "see $artefacts/$name.log"; fi
}

TX_READABLE_OUT="$artefacts/study" "$build/collusion/txcore_tests" \
  --gtest_filter='ReadableResults.WritesTheSummaryAndPagesWithPassagesMarkedOnBothSides:Csv.WritesAFixtureForPythonWhenAsked:ReadableResults.TheClassLayoutNamesStudentsAndShowsSharesAndGroups:ClassResults.WritesALargeClassForTheBrowserWhenAsked' \
  >"$artefacts/fixture.log" 2>&1 || { fail "the fixture study" "see $artefacts/fixture.log"; finish; exit 1; }

browser=$(command -v chromium || command -v chromium-browser || true)
chrome() {  # output flag, url
  local profile; profile=$(mktemp -d)
  timeout 60 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
    --user-data-dir="$profile" --window-size=1280,800 "$@" 2>/dev/null
  local status=$?
  rm -rf "$profile"
  return $status
}

html="$artefacts/study/html"
if [ -z "$browser" ]; then
  fail "chromium not installed"
else
  chrome --dump-dom "file://$html/pair-1-2.html" >"$artefacts/pair-dom.html"
  chrome --dump-dom "file://$html/index.html" >"$artefacts/index-dom.html"
  check pair-passages python3 "$here/check_dom.py" pair "$artefacts/pair-dom.html"
  check index-table python3 "$here/check_dom.py" index "$artefacts/index-dom.html"
  check pair-screenshot chrome --screenshot="$artefacts/pair-page.png" "file://$html/pair-1-2.html"
  check index-screenshot chrome --screenshot="$artefacts/index.png" "file://$html/index.html"
  # The class layout: groups and each side's share on the index, a large class's index in pages.
  class="$artefacts/study/class"
  large="$artefacts/study/large/html"
  chrome --dump-dom "file://$class/index.html" >"$artefacts/class-index-dom.html"
  check class-index python3 "$here/check_dom.py" class-index "$artefacts/class-index-dom.html"
  check class-index-screenshot chrome --screenshot="$artefacts/class-index.png" "file://$class/index.html"
  chrome --dump-dom "file://$class/pair.html#1-2" >"$artefacts/class-pair-dom.html"
  check class-pair-passages python3 "$here/check_dom.py" class-pair "$artefacts/class-pair-dom.html"
  check class-pair-screenshot chrome --screenshot="$artefacts/class-pair-page.png" "file://$class/pair.html#1-2"
  chrome --dump-dom "file://$large/index-2.html" >"$artefacts/class-index-2-dom.html"
  check class-index-pages python3 "$here/check_dom.py" class-page-2 "$artefacts/class-index-2-dom.html"
  # Opening the first page of a 50,000-pair index, browser start included: 2.9 s on a quiet machine
  # (target 5 s); the check only guards against a whole table on one page.
  start=$(date +%s%N)
  chrome --dump-dom "file://$large/index.html" >"$artefacts/class-large-dom.html"
  elapsed=$((($(date +%s%N) - start) / 1000000))
  echo "50,000-pair index opened in $elapsed ms" >"$artefacts/class-large-open.txt"
  check class-large-opens-quickly python3 "$here/check_dom.py" class-large "$artefacts/class-large-dom.html" "$elapsed"
  # On paper both documents come out whole: two long documents print to more pages than one long
  # and one short, and those to more than a screen holds.
  chrome --print-to-pdf="$artefacts/class-long-long.pdf" "file://$large/pair.html#1-2"
  chrome --print-to-pdf="$artefacts/class-long-short.pdf" "file://$large/pair.html#1-3"
  check class-print python3 "$here/check_pdf.py" "$artefacts/class-long-long.pdf" "$artefacts/class-long-short.pdf"
fi
# The example study through the real program, as a new user runs it.
example="$artefacts/example"
cp -r "$root/example" "$example" && mkdir -p "$example/out/vocabularies" "$example/out/reports" "$example/out/html"
if (cd "$example" && "$build/collusion/txcollusion" study.cfg >"$artefacts/example-run.log" 2>&1) && [ -n "$browser" ]; then
  chrome --dump-dom "file://$example/out/html/pair-1-2.html" >"$artefacts/example-pair-dom.html"
  check example-passages python3 "$here/check_dom.py" example "$artefacts/example-pair-dom.html"
  check example-screenshot chrome --screenshot="$artefacts/example-pair-page.png" "file://$example/out/html/pair-1-2.html"
else
  fail "the example study" "see $artefacts/example-run.log"
fi
check csv-fields python3 "$here/check_csv.py" "$artefacts/study/fields.csv" "$artefacts/study/summary.csv"

finish
