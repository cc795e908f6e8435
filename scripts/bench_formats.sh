#!/usr/bin/env bash
# Word processors' documents against plain text: the benchmark's generated essays as TXT files and
# as DOCX twins holding the same paragraphs, each set run as a whole study (wall time, median of
# the rounds, the two sets taking turns), in mode 2 and in mode 3. Prints one line per study and
# the DOCX/TXT ratio.
#
# Environment: TX_BENCH_BUILD      build folder (default build/bench-formats, Release)
#              TX_BENCH_WORK       scratch folder (default /tmp/tx-bench-formats)
#              TX_BENCH_DOCUMENTS  essays per set (default 1000)
#              TX_BENCH_ROUNDS     rounds per study (default 5)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
source "$ROOT/scripts/packages.sh"
ensure_packages "${NATIVE_PACKAGES[@]}" libbenchmark-dev python3

BUILD=${TX_BENCH_BUILD:-$ROOT/build/bench-formats}
WORK=${TX_BENCH_WORK:-/tmp/tx-bench-formats}
COUNT=${TX_BENCH_DOCUMENTS:-1000}
ROUNDS=${TX_BENCH_ROUNDS:-5}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_BUILD_TESTS=OFF -DTX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" -j2 --target txcollusion txbench_essays >/dev/null
BIN=$BUILD/collusion/txcollusion

rm -rf "$WORK"
mkdir -p "$WORK/txt" "$WORK/docx"
"$BUILD/bench/txbench_essays" "$WORK/txt" "$COUNT" >/dev/null

# A DOCX twin of every essay, shaped as Word writes one: each paragraph a w:p with its revision
# marks, its text in runs of a few words with their properties, beside styles, settings and the
# document's properties.
python3 - "$WORK/txt" "$WORK/docx" <<'PYTHON'
import os, sys, zipfile
from xml.sax.saxutils import escape

source, target = sys.argv[1], sys.argv[2]
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
RUN = ('<w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="24"/>'
       '<w:lang w:val="en-GB"/></w:rPr><w:t xml:space="preserve">{}</w:t></w:r>')
styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles ' + W + '>' +
          ''.join('<w:style w:type="paragraph" w:styleId="S{0}"><w:name w:val="Style {0}"/>'
                  '<w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr></w:style>'.format(i) for i in range(150)) +
          '</w:styles>')
others = {
    '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                           'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>',
    '_rels/.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"/>',
    'word/styles.xml': styles,
    'word/settings.xml': '<?xml version="1.0"?><w:settings ' + W + '><w:zoom w:percent="100"/></w:settings>',
    'docProps/core.xml': '<?xml version="1.0"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/'
                         'package/2006/metadata/core-properties"/>',
}
for name in sorted(os.listdir(source)):
    if not name.startswith('essay'):
        continue
    with open(os.path.join(source, name), encoding='utf-8') as f:
        lines = f.read().split('\n')
    body = []
    for number, line in enumerate(lines):
        words = line.split(' ')
        runs = ''.join(RUN.format(escape(' '.join(words[i:i + 5]) + (' ' if i + 5 < len(words) else '')))
                       for i in range(0, len(words), 5)) if line else ''
        body.append('<w:p w:rsidR="00A{0:05d}" w:rsidRDefault="00A{0:05d}"><w:pPr><w:pStyle w:val="S1"/></w:pPr>{1}'
                    '</w:p>'.format(number, runs))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document ' + W + '><w:body>' +
                ''.join(body) + '<w:sectPr/></w:body></w:document>')
    with zipfile.ZipFile(os.path.join(target, name[:-4] + '.docx'), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', others['[Content_Types].xml'])
        z.writestr('_rels/.rels', others['_rels/.rels'])
        z.writestr('word/document.xml', document)
        for part in ('word/styles.xml', 'word/settings.xml', 'docProps/core.xml'):
            z.writestr(part, others[part])
PYTHON

# study NAME MODE EXTENSION: writes the configuration of one study of the set.
config() {
  local name=$1 mode=$2 extension=$3 i=1 file
  {
    printf 'saveLogIn=%s\ndirVocabularies=%s\ndirReports=%s\n' "$WORK/out-$name" "$WORK/out-$name/voc" "$WORK/out-$name/rep"
    printf 'collusionMode=%s\ngramsSize=3\nlowerCase=1\nremovePontuation=1\nremoveStopWords=1\n' "$mode"
    printf 'languageFileName=%s\nminSimilarity=0.5\n' "$WORK/txt/lists.txt"
    for file in "$WORK/$extension"/essay*."$extension"; do
      printf 'file%d=%s\n' "$i" "$file"
      i=$((i + 1))
    done
  } >"$WORK/$name.cfg"
}

# run NAME: one run of the study in fresh output folders; prints its wall time in seconds.
run() {
  local name=$1
  rm -rf "$WORK/out-$name"
  mkdir -p "$WORK/out-$name/voc" "$WORK/out-$name/rep"
  local start end
  start=$(date +%s.%N)
  "$BIN" "$WORK/$name.cfg" >/dev/null 2>&1 || { echo "run of $name failed" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ensure_packages bc
echo "$COUNT essays, $(du -sh "$WORK/txt" | cut -f1) as TXT, $(du -sh "$WORK/docx" | cut -f1) as DOCX; $ROUNDS rounds"
for mode in 2 3; do
  config "txt$mode" "$mode" txt
  config "docx$mode" "$mode" docx
  : >"$WORK/times-txt$mode"
  : >"$WORK/times-docx$mode"
  for ((r = 0; r < ROUNDS; r++)); do
    run "txt$mode" >>"$WORK/times-txt$mode"
    run "docx$mode" >>"$WORK/times-docx$mode"
  done
  # The two sets must have compared the same texts.
  cmp -s <(cd "$WORK/out-txt$mode/voc" && cat ./*.voc | md5sum) <(cd "$WORK/out-docx$mode/voc" && cat ./*.voc | md5sum) ||
    { echo "mode $mode: the DOCX twins' vocabularies differ from the TXT ones" >&2; exit 1; }
  txt=$(median <"$WORK/times-txt$mode")
  docx=$(median <"$WORK/times-docx$mode")
  printf 'mode %s: TXT %.3f s, DOCX %.3f s, DOCX/TXT %.2f (target at most 1.5)\n' "$mode" "$txt" "$docx" \
    "$(echo "$docx / $txt" | bc -l)"
done
