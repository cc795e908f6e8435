"""Checks a page's DOM as Chromium built it: the planted passages marked on both sides, or the index table."""
import re
import sys
from html.parser import HTMLParser


class Marks(HTMLParser):
    def __init__(self):
        super().__init__()
        self.marks, self.open, self.rows, self.links = [], None, 0, []
        self.cells, self.cell, self.buttons, self.ids, self.svgs, self.hrefs = [], None, [], set(), 0, []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "svg":
            self.svgs += 1
        elif tag == "tr":
            self.cells.append([])
        elif tag in ("td", "button"):
            self.cell = ""
        elif tag == "a" and "href" in a:
            self.hrefs.append(a["href"])
        if tag == "mark":
            self.open = [a.get("id", ""), a.get("class", ""), a.get("data-to", ""), ""]
        elif tag == "tr" and "data-i" in a:
            self.rows += 1
        elif tag == "a" and a.get("href", "").startswith("pair-"):
            self.links.append(a["href"])

    def handle_data(self, data):
        if self.open is not None:
            self.open[3] += data
        if self.cell is not None:
            self.cell += data

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None and self.cells:
            self.cells[-1].append(self.cell)
            self.cell = None
        elif tag == "button" and self.cell is not None:
            self.buttons.append(self.cell)
            self.cell = None
        if tag == "mark" and self.open is not None:
            self.marks.append(tuple(self.open))
            self.open = None


kind, path = sys.argv[1], sys.argv[2]
parser = Marks()
parser.feed(open(path, encoding="utf-8").read())
if kind == "pair":
    want = [
        ("d1-0", "c0", "d2-0", "Along the Nile, farmers moved grain to markets on boats"),
        ("d1-1", "c1", "d2-1", "Merchants learned to read the water like a ledger."),
        ("d2-0", "c0", "d1-0", "ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS,"),
        ("d2-1", "c1", "d1-1", "merchants learned to read the water like a ledger!"),
    ]
    print("marks:", parser.marks)
    sys.exit(0 if parser.marks == want else 1)
if kind == "class-pair":
    # The class layout's page fills both sides from the text files beside it as it opens.
    want = [
        ("d1-0", "c0", "d2-0", "Along the Nile, farmers moved grain to markets on boats"),
        ("d1-1", "c1", "d2-1", "Merchants learned to read the water like"),
        ("d2-0", "c0", "d1-0", "ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS ON BOATS,"),
        ("d2-1", "c1", "d1-1", "merchants learned to read the water like"),
    ]
    print("marks:", parser.marks)
    text = open(path, encoding="utf-8").read()
    sys.exit(0 if parser.marks == want and "Rivers &amp; Trade" in text else 1)
if kind == "example":
    # The example study run by the real program: its planted passages are marked on both sides,
    # each in the colour of the counterpart it points to.
    marks = {m[0]: m for m in parser.marks}
    words = lambda text: " ".join(text.split()).lower()
    planted = ["historians agree that the spread", "steam engine transformed transport, trade",
               "daily life within a single generation"]
    print("marks:", parser.marks)
    for side in ("d1", "d2"):
        texts = [words(m[3]) for m in parser.marks if m[0].startswith(side + "-")]
        if not all(any(p in t for t in texts) for p in planted):
            sys.exit(1)
    sys.exit(0 if all(m[2] in marks and marks[m[2]][1] == m[1] for m in parser.marks) else 1)
rows = [r for r in parser.cells if r]
if kind == "class-index":
    # Groups first, then each side's share beside the similarity, with the students' names.
    print("ids:", sorted(parser.ids), "buttons:", parser.buttons, "rows:", rows)
    ok = ("groups" in parser.ids and parser.svgs >= 1 and "pair.html#1-2" in parser.hrefs
          and parser.buttons[3:6] == ["Similarity", "Share of first", "Share of second"]
          and len(rows) == 3 and rows[0][1:6] == ["Ann Lee", "Bob <Stone>", "0.2105", "0.3000", "0.4000"])
    sys.exit(0 if ok else 1)
if kind == "class-page-2":
    # The second page of rows: ranks 1001 to 2000, a way back to the first page and on to the third.
    print("rows:", len(rows), rows[:1], "links:", parser.hrefs[:12])
    ok = (len(rows) == 1000 and rows[0][0] == "1001" and rows[-1][0] == "2000" and "groups" not in parser.ids
          and "index.html" in parser.hrefs and "index-3.html" in parser.hrefs)
    sys.exit(0 if ok else 1)
if kind == "class-large":
    elapsed = int(sys.argv[3])
    print("rows:", len(rows), "opened in", elapsed, "ms")
    ok = len(rows) == 1000 and rows[0][0] == "1" and "groups" in parser.ids and "index-2.html" in parser.hrefs
    # The 5 s target is a figure for a quiet machine, printed above; a loaded test machine only has
    # to stay far from the minutes a whole 50,000-row table took.
    sys.exit(0 if ok and elapsed <= 30000 else 1)
print("rows:", parser.rows, "links:", parser.links)
text = open(path, encoding="utf-8").read()
ok = parser.rows == 3 and parser.links == ["pair-1-2.html"] and re.search(r"2 pairs with a similarity below 0\.0500 have no page", text)
sys.exit(0 if ok else 1)
