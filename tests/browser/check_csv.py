"""Reads the summary CSVs back with Python's csv module and compares every field exactly."""
import csv
import sys

HEADER = ["document1", "document2", "chunks1", "chunks2", "common", "similarity"]


def rows(path):
    with open(path, encoding="latin-1", newline="") as f:
        raw = f.read()
    assert raw.endswith("\r\n") and "\n" not in raw.replace("\r\n", ""), "every line must end in CR LF"
    with open(path, encoding="latin-1", newline="") as f:
        return list(csv.reader(f, strict=True))


fields = rows(sys.argv[1])
want = [HEADER,
        ['dir,1/a "b".txt', "caf\xe9\xff/\r\rx.txt", "7", "8", "3", "0.2899"],
        ['"', ",,\r", "70000", "0", "0", "1.0000"]]
print(fields)
assert fields == want, "fixture fields differ"
summary = rows(sys.argv[2])
assert summary[0] == HEADER and len(summary) == 4, summary
assert summary[1][0].endswith('a, "q" <1>.txt') and summary[1][5] == "0.2105", summary[1]
print("ok")
