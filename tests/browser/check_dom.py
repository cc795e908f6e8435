"""Checks a page's DOM as Chromium built it: the planted passages marked on both sides, or the index table."""
import re
import sys
from html.parser import HTMLParser


class Marks(HTMLParser):
    def __init__(self):
        super().__init__()
        self.marks, self.open, self.rows, self.links = [], None, 0, []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "mark":
            self.open = [a.get("id", ""), a.get("class", ""), a.get("data-to", ""), ""]
        elif tag == "tr" and "data-i" in a:
            self.rows += 1
        elif tag == "a" and a.get("href", "").startswith("pair-"):
            self.links.append(a["href"])

    def handle_data(self, data):
        if self.open is not None:
            self.open[3] += data

    def handle_endtag(self, tag):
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
print("rows:", parser.rows, "links:", parser.links)
text = open(path, encoding="utf-8").read()
ok = parser.rows == 3 and parser.links == ["pair-1-2.html"] and re.search(r"2 pairs with a similarity below 0\.0500 have no page", text)
sys.exit(0 if ok else 1)
