"""Checks that printing a pair page puts both documents on paper whole: the page count grows with the
documents' length instead of stopping at what one screen shows."""
import re
import sys


def pages(path):
    data = open(path, "rb").read()
    counts = [int(c) for c in re.findall(rb"/Type\s*/Pages\b[^>]*?/Count\s+(\d+)", data)]
    counts += [int(c) for c in re.findall(rb"/Count\s+(\d+)[^>]*?/Type\s*/Pages\b", data)]
    return max(counts) if counts else len(re.findall(rb"/Type\s*/Page\b", data))


long_long, long_short = pages(sys.argv[1]), pages(sys.argv[2])
print("two long documents:", long_long, "pages; one long, one short:", long_short, "pages")
sys.exit(0 if long_short >= 3 and long_long > long_short else 1)
