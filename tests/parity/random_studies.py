#!/usr/bin/env python3
"""Runs random studies through two builds of txcollusion and reports every difference:

    random_studies.py --reference PROGRAM --candidate EXE [--wine WINE] [--count N] [--seed S]
                      [--work DIR] [--keep] [--unicode-names]
    random_studies.py --reference PROGRAM --candidate-native PROGRAM2 [--count N] ...

PROGRAM is a native build (the reference), EXE a Windows build run under Wine; with
--candidate-native, PROGRAM2 is another native build run the same way as the reference (an older
build against a newer one, to check that a change leaves every output alike). Each study is made
from the seed and its number alone, so `--seed S` reproduces it whatever the count; the generated
inputs stay under DIR/gen/NNN with --keep (DIR/studies.txt says what each one tries). Prints one
line per study that differs, with the start of a diff, then "N studies, M differ"; the exit status
is 0 only when no study differs and every one ran on both sides.

Outputs are compared byte for byte, but for log.log (time stamps and elapsed marks masked) and
archives (their tables compared, not their pages). Against Windows, "\\" reads as "/" in log.log
and on the standard streams, CR is dropped from the standard streams, and a study whose exit status
is -1 equals one exiting 255 on Linux; two native programs must agree there too.

Under Wine, without WINEPREFIX in the environment a temporary prefix is made and removed; with one,
it is used as it is. --unicode-names also gives files and folders Polish, Vietnamese, Greek and Arabic names.
A candidate run that writes no exit status for TX_PARITY_STALL_SECONDS (60) counts as hung: it is
reported, and the studies after it run in a new batch.
"""

import argparse
import concurrent.futures
import difflib
import glob
import io
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import zipfile

# --- Words ------------------------------------------------------------------------------------

# About 80 words in all: few enough that unrelated documents share some chunks too.
ENGLISH = """
the a of and to in that is was it for on with as his they be at one have this from or had by
word but what some we can out other were all there when up use your how said each she which do
""".split()

# Accented words, and a few that only Unicode normalisation makes equal to others: a ligature, a
# decomposed accent, a soft hyphen, a no-break space, a final sigma, a capital sharp s.
UNICODE_WORDS = [
    "café", "naïve", "résumé", "Łukasz", "Ελληνικά", "русский", "straße", "façade", "jalapeño",
    "über", "Zürich", "déjà", "crème", "São", "ﬁnance", "nai\u0308ve", "co\u00adoperate",
    "New\u00a0York", "ΣΟΦΟΣ", "ẞig", "Çağrı", "žluťoučký",
]

# Windows-1252 bytes, not UTF-8: what an old editor saves.
CP1252_WORDS = [b"caf\xe9", b"na\xefve", b"r\xe9sum\xe9", b"\x93quoted\x94", b"\x96dash", b"fa\xe7ade"]

PUNCTUATION = [",", ".", ";", ":", "!", "?", "...", '"', "'", ")", "«", "»", "—", "–", "…", "¿", "“", "”"]
NUMBERS = ["42", "1999", "3.14", "7th", "2nd", "00", "b4", "٣٤", "10,000", "½"]

STOP_WORDS = ["the", "a", "of", "and", "to", "in", "is", "it", "The", "café", "über", "ΣΟΦΟΣ", "was"]
LIST_PUNCTUATION = [".", ",", ";", ":", "!", "?", '"', "'", "(", ")", "-", "...", "«", "»", "—"]

# Keys of the message catalogue, as the example study's catalogue has them.
MESSAGE_KEYS = """
log_start_collusion log_end_collusion error_object_not_instanced log_files_preprocessed
log_extracted_chunks log_vocabularies_compared log_study_saved warning_file_not_found
warning_empty_File warning_file_not_added log_file_removed_from_process log_files_loaded
error_files_not_loaded warning_vocabulary_not_saved log_start_preProc log_punctuation_removed
log_numbers_removed log_lowercase_executed log_stopWord_removed warning_chunks_not_extracted
file_removed_from_process warning_report_not_added warning_report_not_saved warning_output_renamed
warning_setting_not_usable warning_files_after_gap warning_no_pair warning_file_not_readable
warning_file_not_regular warning_document_not_readable warning_file_too_large
warning_summary_not_written warning_html_not_written log_pairs_compared log_pairs_written
warning_setting_unknown error_no_documents log_chunks_left_out_template log_chunks_left_out_common
warning_folder_not_found warning_folder_not_readable warning_groups_not_written
warning_archive_replaced log_archive_added log_archived_same_name error_archive_not_added
error_archive_not_read log_archived_documents
""".split()

# Misspelt keys, each near a known one.
UNKNOWN_KEYS = [
    ("removePunctuation", "1"), ("lowercase", "1"), ("file01", "docs/a.txt"), ("gramSize", "2"),
    ("minSimilarty", "0.3"), ("dirReport", "rep"), ("threds", "2"), ("summaryfile", "s.csv"),
]

ASCII_FIRST = ["Emma", "Liam", "Noor", "Sofia", "Jonas", "Amara", "Mateo", "Chloe", "Yusuf", "Kenji"]
ASCII_LAST = ["Dubois", "Martin", "Haddad", "Rossi", "Becker", "Okafor", "Silva", "Tanaka", "Novak"]
UNICODE_STUDENTS = [
    "Łukasz Wróbel", "Zofia Żółkiewska", "Nguyễn Văn An", "Trần Thị Bích", "Ελένη Παπαδοπούλου",
    "Γιώργος Νικολάου", "محمد العلي", "فاطمة الزهراء",
]
ASCII_DOC_FOLDERS = ["docs", "texts", "in/essays", "a b", "docs/sub"]
UNICODE_DOC_FOLDERS = ["prace_źródła", "tài_liệu", "έγγραφα", "وثائق", "docs/ćwiczenia"]
ASCII_STEMS = ["alpha", "beta", "essay", "notes", "report", "draft 2", "x-y", "final.v2", "gamma"]
# Names the summary must quote and the pages escape.
# (never one of <>:"/\\|?*, which Windows refuses in a name)
ODD_STEMS = ["O'Brien, notes", "a&b (i)", "100% sure", "semi;colon", "#hash", "[x]{y}"]
# Paths a spreadsheet would take for a formula.
FORMULA_FOLDERS = ["=calc", "@home", "-dash", "+plus"]
UNICODE_STEMS = ["zadanie_ćwiczenie", "bài_luận", "έκθεση", "مقال", "żółw", "Đà_Nẵng"]
UNICODE_OUT_FOLDERS = ["wyniki_łódź", "kết_quả", "αποτελέσματα", "نتائج"]


def decoded(token):
    """A token's text: UTF-8, but for the bytes of the few words saved as Windows-1252."""
    return decoded_all(token)


# --- Documents --------------------------------------------------------------------------------


class Words:
    """Draws the study's tokens (bytes): words, now and then capitalised, with punctuation or a
    number beside them."""

    def __init__(self, rng):
        self.rng = rng
        self.vocab = [w.encode() for w in ENGLISH] + [w.encode() for w in UNICODE_WORDS] + CP1252_WORDS

    def word(self):
        rng = self.rng
        token = rng.choice(self.vocab)
        r = rng.random()
        if r < 0.16 and token not in CP1252_WORDS:
            text = token.decode()
            token = (text.capitalize() if r < 0.12 else text.upper()).encode()
        r = rng.random()
        if r < 0.12:
            token += rng.choice(PUNCTUATION).encode()
        elif r < 0.15:
            token = rng.choice(["(", "«", "¿", '"', "“"]).encode() + token
        if rng.random() < 0.04:
            token = rng.choice(NUMBERS).encode()
        return token

    def run(self, n):
        return [self.word() for _ in range(n)]


def mutated(rng, tokens, words):
    """A near copy: a few words replaced, dropped or added."""
    out = []
    rate = rng.choice([0.0, 0.02, 0.1, 0.3])
    for t in tokens:
        r = rng.random()
        if r < rate / 3:
            continue
        if r < 2 * rate / 3:
            out.append(words.word())
        elif r < rate:
            out.extend([t, words.word()])
        else:
            out.append(t)
    return out


def paragraphs_of(rng, tokens):
    """Cuts tokens into paragraphs of varied length."""
    paras, i = [], 0
    while i < len(tokens):
        n = rng.randint(3, 60)
        paras.append(tokens[i:i + n])
        i += n
    return paras


def render_plain(rng, paras, style):
    """Plain text with the line ends, blanks and byte-order mark that style names."""
    eol = {"crlf": b"\r\n", "lf": b"\n", "cr": b"\r"}.get(style["eol"])
    out = bytearray()
    for p, para in enumerate(paras):
        for i, token in enumerate(para):
            if i:
                r = rng.random()
                if r < 0.03:
                    out += b"  "
                elif r < 0.06:
                    out += b"\t"
                elif r < 0.12:
                    out += eol or rng.choice([b"\r\n", b"\n", b"\r"])
                else:
                    out += b" "
            out += token
        if p + 1 < len(paras):
            out += eol or rng.choice([b"\r\n", b"\n", b"\r"])
            if rng.random() < 0.3:
                out += eol or b"\n"
        elif rng.random() < 0.7:
            out += eol or b"\n"
    if rng.random() < 0.1:
        out = bytearray(b"\t " + bytes(out) + b" \t")
    if style["encoding"] == "utf-16":
        text = decoded_all(bytes(out))
        return b"\xff\xfe" + text.encode("utf-16-le")
    if style["encoding"] == "cp1252":
        return decoded_all(bytes(out)).encode("cp1252", "replace")
    if style["bom"]:
        return b"\xef\xbb\xbf" + bytes(out)
    return bytes(out)


def decoded_all(data):
    """Text of mixed bytes: each UTF-8 sequence as UTF-8, any other byte as Windows-1252."""
    return "".join(piece if isinstance(piece, str) else piece.decode("cp1252", "replace")
                   for piece in split_utf8(data))


def split_utf8(data):
    pieces, start = [], 0
    while start < len(data):
        try:
            pieces.append(data[start:].decode("utf-8"))
            break
        except UnicodeDecodeError as e:
            pieces.append(data[start:start + e.start].decode("utf-8"))
            pieces.append(data[start + e.start:start + e.end])
            start += e.end
    return pieces


HTML_ENTITIES = {"é": "&eacute;", "ü": "&uuml;", "ç": "&ccedil;", "\u00a0": "&nbsp;", "ß": "&szlig;"}


def render_html(rng, paras):
    charset = rng.choice(["utf-8", "windows-1252", None])
    out = ["<!DOCTYPE html>\n" if rng.random() < 0.7 else "", "<html><head>"]
    if charset:
        out.append('<meta charset="%s">' % charset)
    out.append("<title>Essay &amp; notes</title><style>p { color: red }</style>"
               "<script>var hidden = 'not shown';</script></head>\n<body>\n<!-- a comment -->\n")
    for para in paras:
        words = []
        for t in para:
            w = decoded(t).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            if rng.random() < 0.2:
                w = "".join(HTML_ENTITIES.get(c, c) for c in w)
            if rng.random() < 0.05:
                w = "&#%d;" % ord(w[0]) + w[1:]
            if rng.random() < 0.05:
                w = rng.choice(["<b>%s</b>", "<i>%s</i>", "<span class=x>%s</span>"]) % w
            words.append(w)
        tag = rng.choice(["p", "p", "div", "li", "P", "td"])
        text = rng.choice([" ", "\n", " &hellip; ", "<br>", " &#x2014; "]).join(words)
        if tag == "td":
            out.append("<table><tr><td>%s</td><td>cell</td></tr></table>\n" % text)
        elif rng.random() < 0.1:
            out.append("<%s>%s\n" % (tag, text))  # left open, as old pages do
        else:
            out.append("<%s>%s</%s>\n" % (tag, text, tag))
        if rng.random() < 0.05:
            out.append("<script>document.write('not text');</script>\n")
    out.append("</body></html>\n")
    text = "".join(out)
    if charset == "windows-1252":
        return text.encode("cp1252", "xmlcharrefreplace")
    return text.encode()


def rtf_escaped(rng, text):
    out = []
    for c in text:
        if c in "\\{}":
            out.append("\\" + c)
        elif 32 <= ord(c) < 127:
            out.append(c)
        elif c == "\t":
            out.append("\\tab ")
        else:
            try:
                b = c.encode("cp1252")
                if rng.random() < 0.6:
                    out.append("\\'%02x" % b[0])
                    continue
            except UnicodeEncodeError:
                pass
            for unit in range(0, len(c.encode("utf-16-le")), 2):
                v = int.from_bytes(c.encode("utf-16-le")[unit:unit + 2], "little", signed=True)
                out.append("\\u%d?" % v)
    return "".join(out)


def render_rtf(rng, paras):
    out = ["{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
           "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0;}"
           "{\\info{\\title Hidden title}{\\author Someone}}\\viewkind4\\uc1\\pard\\f0\\fs24 "]
    for para in paras:
        words = []
        for t in para:
            w = rtf_escaped(rng, decoded(t))
            if rng.random() < 0.05:
                w = "{\\b %s}" % w
            words.append(w)
        r = rng.random()
        if r < 0.05:
            words.append('{\\field{\\*\\fldinst HYPERLINK "http://example.org"}{\\fldrslt link text}}')
        elif r < 0.1:
            words.append("{\\*\\unknowndest hidden words}")
        elif r < 0.13:
            words.append("{\\header header words\\par}")
        out.append(" ".join(words) + rng.choice(["\\par\n", "\\par ", "\\line "]))
    out.append("}")
    return "".join(out).encode("ascii")


def xml_escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>')
RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def render_docx(rng, paras):
    body = []
    for para in paras:
        runs, i = [], 0
        while i < len(para):
            n = rng.randint(1, 12)
            text = xml_escaped(" ".join(decoded(t) for t in para[i:i + n]))
            if i + n < len(para):
                text += " "
            props = "<w:rPr><w:b/></w:rPr>" if rng.random() < 0.1 else ""
            runs.append('<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (props, text))
            r = rng.random()
            if r < 0.04:
                runs.append("<w:r><w:tab/></w:r>")
            elif r < 0.08:
                runs.append("<w:r><w:br/></w:r>")
            elif r < 0.11:
                runs.append('<w:del w:id="1" w:author="x"><w:r><w:delText>deleted words</w:delText></w:r></w:del>')
            elif r < 0.14:
                runs.append('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>'
                            '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>7</w:t></w:r>'
                            '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
            i += n
        body.append("<w:p>%s</w:p>" % "".join(runs))
    document = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
        "<w:body>%s</w:body></w:document>" % "".join(body))
    data = io.BytesIO()
    compression = rng.choice([zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED])
    with zipfile.ZipFile(data, "w", compression) as z:
        for name, text in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", RELS),
                           ("word/document.xml", document)):
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), text.encode(), compression)
    return data.getvalue()


ODT_MANIFEST = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
    '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')


def render_odt(rng, paras):
    body = []
    for para in paras:
        text = xml_escaped(" ".join(decoded(t) for t in para))
        if rng.random() < 0.2:
            head, _, tail = text.partition(" ")
            text = '<text:span text:style-name="T1">%s</text:span><text:s/>%s' % (head, tail)
        body.append('<text:p text:style-name="Text_20_body">%s</text:p>' % text)
    content = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
        "<office:body><office:text>%s</office:text></office:body></office:document-content>" % "".join(body))
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype", (1980, 1, 1, 0, 0, 0)), b"application/vnd.oasis.opendocument.text")
        for name, text in (("content.xml", content), ("META-INF/manifest.xml", ODT_MANIFEST)):
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), text.encode(), zipfile.ZIP_DEFLATED)
    return data.getvalue()


def render_document(rng, tokens, kind):
    paras = paragraphs_of(rng, tokens)
    if kind == "html":
        return render_html(rng, paras)
    if kind == "rtf":
        return render_rtf(rng, paras)
    if kind == "docx":
        return render_docx(rng, paras)
    if kind == "odt":
        return render_odt(rng, paras)
    style = {
        "eol": rng.choice(["crlf", "crlf", "lf", "lf", "cr", "mixed"]),
        "encoding": rng.choices(["utf-8", "utf-16", "cp1252"], [0.85, 0.08, 0.07])[0],
        "bom": rng.random() < 0.15,
    }
    return render_plain(rng, paras, style)


# --- Studies ----------------------------------------------------------------------------------


class Study:
    """One generated study: its files (path below the study -> bytes), the folders to make and a
    few words on what it tries."""

    def __init__(self):
        self.files = {}
        self.folders = set()
        self.traits = []
        self.earlier = None  # an earlier year's study whose archive this one reads


def folder_value(rng, path, trailing, backslash_ok=True):
    """A folder as a configuration gives it, with a trailing separator when asked. Only "/"
    separates the folders inside it: on Linux "\\" is a character of a name."""
    if trailing and path != ".":
        return path + (rng.choice(["/", "\\"]) if backslash_ok else "/")
    return path


def as_entry(rng, path, traits):
    """A document entry: "folder/name" or "folder\\name". Only the last separator may be "\\": a
    folder of folders is written with "/", which both platforms read."""
    if "/" in path and rng.random() < 0.3:
        folder, name = path.rsplit("/", 1)
        return folder + "\\" + name
    return path


def config_bytes(rng, lines):
    eol = rng.choices(["\r\n", "\n", "\r"], [0.45, 0.45, 0.1])[0]
    text = eol.join(lines) + (eol if rng.random() < 0.8 else "")
    data = text.encode()
    if rng.random() < 0.15:
        data = b"\xef\xbb\xbf" + data
    return data


def lists_file(rng):
    eol = rng.choice(["\r\n", "\n"])
    lines = ["Word lists for the study."]
    sections = [
        ("stopWords", rng.sample(STOP_WORDS, rng.randint(0, len(STOP_WORDS)))),
        ("punctuation", rng.sample(LIST_PUNCTUATION, rng.randint(0, len(LIST_PUNCTUATION)))),
        ("numbers", rng.sample("0123456789", rng.randint(0, 10))),
    ]
    rng.shuffle(sections)
    for name, entries in sections:
        if rng.random() < 0.1:
            continue
        lines.append("")
        lines.append("[start %s]" % name)
        lines.extend(entries)
        lines.append("[stop %s]" % name)
    return (eol.join(lines) + eol).encode()


def catalogue(rng):
    eol = rng.choice(["\r\n", "\n"])
    lines = ["// Messages of the log."]
    for key in rng.sample(MESSAGE_KEYS, rng.randint(0, len(MESSAGE_KEYS))):
        text = rng.choice([
            "%s: %%S" % key.replace("_", " "), "Text of %s" % key, "%%S (%s)" % key,
            "Dokument %%S — ‹%s›" % key, "Ελληνικά %S", "%S, %S", "",
        ])
        lines.append(rng.choice(["%s=%s", "%s = %s", " %s=%s "]) % (key, text))
    return (eol.join(lines) + eol).encode()


def make_study(seed, number, unicode_names):
    rng = random.Random("%s:%s" % (seed, number))
    words = Words(rng)
    study = Study()
    cfg = []  # (key, value) in the order written
    traits = study.traits

    def uni(ascii_choices, unicode_choices):
        if unicode_names and rng.random() < 0.5:
            return rng.choice(unicode_choices)
        return rng.choice(ascii_choices)

    # Passages several documents share, so that pairs have wording in common.
    passages = [words.run(rng.randint(4, 30)) for _ in range(rng.randint(1, 4))]
    template = words.run(rng.randint(5, 40))

    def document_tokens(previous, with_template):
        size = rng.choice([0, 1, 3, 20, 60, 120, 250]) if rng.random() < 0.1 else rng.randint(20, 250)
        if previous and rng.random() < 0.3:
            tokens = mutated(rng, rng.choice(previous), words)
        else:
            tokens = []
            while len(tokens) < size:
                if passages and rng.random() < 0.25:
                    tokens.extend(rng.choice(passages))
                else:
                    tokens.extend(words.run(rng.randint(1, 10)))
        if with_template:
            tokens = (template if rng.random() < 0.8 else mutated(rng, template, words)) + tokens
        return tokens

    spellings = {}

    def spelt_once(path):
        """Gives a file name the spelling it already has in the study when it differs only in
        case: Windows takes such names for one file, so its build writes the second one's
        outputs as ~2 where Linux does not, by design."""
        folder, name = os.path.split(path)
        name = spellings.setdefault(name.casefold(), name)
        return os.path.join(folder, name)

    def document_kind():
        return rng.choices(["txt", "html", "rtf", "docx", "odt"], [0.68, 0.1, 0.08, 0.1, 0.04])[0]

    extensions = {"txt": [".txt", ".txt", ".TXT", ""], "html": [".html", ".htm", ".txt"],
                  "rtf": [".rtf", ".txt"], "docx": [".docx"], "odt": [".odt"]}

    def document_file(path_wo_ext, previous, with_template=False):
        """Writes one document (or leaves it out: a missing or damaged one); its path."""
        kind = document_kind()
        ext = rng.choice(extensions[kind])
        if kind == "html" and ext == ".txt" or kind == "rtf" and ext == ".txt":
            traits.append("%s as .txt" % kind)
        path = spelt_once(path_wo_ext + ext)
        r = rng.random()
        if r < 0.04:
            traits.append("missing document")
            return path, None
        if r < 0.07:
            study.files[path] = b""
            traits.append("empty document")
            return path, None
        if r < 0.09 and kind in ("docx", "rtf", "odt"):
            tokens = document_tokens(previous, with_template)
            data = render_document(rng, tokens, kind)
            study.files[path] = data[: len(data) // 2] if kind != "rtf" else b"plain text, not RTF"
            traits.append("damaged %s" % kind)
            return path, None
        tokens = document_tokens(previous, with_template)
        study.files[path] = render_document(rng, tokens, kind)
        if kind != "txt":
            traits.append(kind)
        return path, tokens

    # Output folders.
    def out_folder(default_choices):
        base = uni(default_choices, UNICODE_OUT_FOLDERS + [u + "/voc" for u in UNICODE_OUT_FOLDERS])
        return base

    log_dir = out_folder([".", "out", "out/log", "logs"])
    voc_dir = out_folder(["out/voc", "voc", ".", "out", "out/v oc"])
    rep_dir = out_folder(["out/rep", "rep", ".", "out/voc", "out"])
    mode_value = rng.choices(["1", "2", "3", None, "0", "4", "abc", " 2 "], [15, 25, 40, 12, 2, 2, 2, 2])[0]
    mode = mode_value.strip() if mode_value and mode_value.strip() in ("1", "2", "3") else "3"
    outputs = {"saveLogIn": log_dir, "dirVocabularies": voc_dir}
    if mode != "1" or rng.random() < 0.3:
        outputs["dirReports"] = rep_dir
    readable = rng.random() < 0.45
    if readable and rng.random() < 0.7:
        outputs["htmlReport"] = rng.choice(["out/html", "html", "out/pages"])
    summary = groups = None
    if readable and rng.random() < 0.7:
        summary = rng.choice(["out/summary.csv", "summary.csv", "out/rep/s.csv"])
    trailing = rng.random() < 0.06
    trailing_key = rng.choice(list(outputs)) if trailing else None
    missing_key = None
    r = rng.random()
    if r < 0.04:
        missing_key = rng.choice(list(outputs) + (["summaryFile"] if summary else []))
    elif r < 0.06:
        drop = rng.choice(list(outputs))
        del outputs[drop]
        traits.append("no %s key" % drop)

    for key, folder in outputs.items():
        if key == missing_key:
            folder = "missing-%s" % key.lower()
            outputs[key] = folder
            traits.append("%s folder missing" % key)
        else:
            study.folders.add(folder)
    for key, folder in outputs.items():
        value = folder_value(rng, folder, key == trailing_key)
        if value != folder:
            traits.append("trailing %s on %s" % (value[-1], key))
        cfg.append((key, value))
    if summary:
        if missing_key == "summaryFile":
            summary = "missing-summary/summary.csv"
            traits.append("summaryFile folder missing")
        else:
            study.folders.add(os.path.dirname(summary) or ".")
        cfg.append(("summaryFile", summary))

    # The documents, fileN.
    previous = []
    doc_folders = [uni(ASCII_DOC_FOLDERS, UNICODE_DOC_FOLDERS) for _ in range(rng.randint(1, 3))]
    if rng.random() < 0.08:
        doc_folders.append(rng.choice(FORMULA_FOLDERS))
        traits.append("formula-like folder")
    class_study = rng.random() < 0.3
    n_files = rng.randint(0, 3) if class_study else rng.choices([0, 1, 2, 3, 4, 5, 6], [2, 5, 20, 25, 20, 15, 10])[0]
    stems = ASCII_STEMS + (UNICODE_STEMS if unicode_names else [])
    file_entries = []
    used = set()
    for i in range(n_files):
        folder = rng.choice(doc_folders)
        stem = rng.choice(stems) if rng.random() > 0.08 else rng.choice(ODD_STEMS)
        # The same stem in another folder is fine (essay~2); the same in the same folder is one file.
        if (folder, stem) in used:
            stem = stem + str(i)
        used.add((folder, stem))
        path, tokens = document_file("%s/%s" % (folder, stem), previous)
        if tokens:
            previous.append(tokens)
        if rng.random() < 0.03:
            path = os.path.basename(path)
            study.files[path] = study.files.get("%s/%s" % (folder, path), b"word " * 10)
            traits.append("entry without folder")
        file_entries.append(path)
    if file_entries and rng.random() < 0.06:
        file_entries.append(file_entries[0])
        traits.append("file listed twice")
    numbers = list(range(1, len(file_entries) + 1))
    if len(numbers) > 1 and rng.random() < 0.1:
        gap = rng.randint(2, len(numbers))
        numbers = [n if n < gap else n + 1 for n in numbers]
        traits.append("gap in fileN")
    for n, path in zip(numbers, file_entries):
        cfg.append(("file%d" % n, as_entry(rng, path, traits)))
    if len(file_entries) > 1 and rng.random() < 0.04:
        cfg.append(("file1", as_entry(rng, file_entries[-1], traits)))  # the last one wins
        traits.append("fileN repeated")

    # A class: a folder per student.
    class_keys = False
    if class_study:
        class_keys = True
        traits.append("class")
        class_dir = rng.choice(["submissions", "class", "year/class b"] + (["=class"] if rng.random() < 0.1 else []))
        students = []
        if unicode_names and rng.random() < 0.6:
            students = rng.sample(UNICODE_STUDENTS, rng.randint(2, 5))
        pool = ["%s %s" % (f, l) for f in ASCII_FIRST for l in ASCII_LAST]
        while len(students) < rng.randint(2, 6):
            s = rng.choice(pool)
            if s not in students:
                students.append(s)
        use_template = rng.random() < 0.6
        for s in students:
            sub = "%s_%06d_assignsubmission_file_" % (s, rng.randint(0, 999999)) if rng.random() < 0.9 else s
            doc_stem = rng.choice(["essay", "Essay final", "report", "assignment 2"])
            path, tokens = document_file("%s/%s/%s" % (class_dir, sub, doc_stem), previous, use_template)
            if tokens:
                previous.append(tokens)
            if rng.random() < 0.07:
                document_file("%s/%s/sources/%s" % (class_dir, sub, "notes"), previous)
                traits.append("student with two files")
        study.folders.add(class_dir)
        cfg.append(("folder1", folder_value(rng, class_dir, rng.random() < 0.3, False)))
        if rng.random() < 0.15:
            cfg.append((rng.choice(["folder2", "folder3"]), rng.choice(["not-there", doc_folders[0]])))
            study.folders.add(doc_folders[0])
        if use_template or rng.random() < 0.2:
            tpath = rng.choice(["assignment.txt", "given/template.txt"])
            study.files[tpath] = render_document(rng, template, "txt")
            cfg.append(("templateFile1", as_entry(rng, tpath, traits)))
            if rng.random() < 0.1:
                cfg.append(("templateFile2", "given/missing.txt"))
    extra_class = [("maxDocumentShare", ["0.5", "0.25", "0.9", "x"]),
                   ("groupMinSimilarity", ["0.1", "0.3", "0.05", "1"]),
                   ("htmlMinPassageWords", ["1", "4", "8", "0"])]
    for key, values in extra_class:
        if rng.random() < (0.4 if class_study else 0.05):
            cfg.append((key, rng.choice(values)))
            class_keys = True
    if readable and (class_keys or rng.random() < 0.2) and rng.random() < 0.6:
        groups = rng.choice(["out/groups.csv", "groups.csv"])
        study.folders.add(os.path.dirname(groups) or ".")
        cfg.append(("groupsFile", groups))

    # Settings.
    if mode_value is not None:
        cfg.append(("collusionMode", mode_value))
    if rng.random() < 0.85:
        cfg.append(("gramsSize", rng.choices(
            [str(n) for n in range(1, 11)] + ["0", "11", "abc"], [8, 8, 10, 6, 4, 3, 2, 2, 2, 2, 1, 1, 1])[0]))
    for key in ("removePontuation", "removeNumbers", "lowerCase", "removeStopWords"):
        if rng.random() < 0.6:
            cfg.append((key, rng.choice(["1", "0", "1"])))
    if rng.random() < 0.6:
        lists = rng.choice(["lists.txt", "lang/lists-en.txt"])
        study.files[lists] = lists_file(rng)
        cfg.append(("languageFileName", lists))
    elif rng.random() < 0.1:
        cfg.append(("languageFileName", "no-lists.txt"))
        traits.append("lists file missing")
    if rng.random() < 0.6:
        messages = rng.choice(["messages.txt", "lang/messages-en.txt"])
        if rng.random() < 0.05:
            traits.append("catalogue missing")
        else:
            study.files[messages] = catalogue(rng)
        cfg.append(("interLangFileName", messages))
    for key in ("isToshowLog", "isToshowWarning"):
        if rng.random() < 0.8:
            cfg.append((key, rng.choice(["1", "1", "0"])))
    # Mostly a few threads: under Wine starting a thread per core costs more than a small study.
    if rng.random() < 0.75:
        cfg.append(("threads", rng.choices(["0", "1", "2", "3", "300"], [12, 30, 30, 25, 3])[0]))
    if rng.random() < 0.4:
        cfg.append(("minSimilarity", rng.choice(["0.05", "0.3", "0.5", "0", "0.9", "abc", "", "1.5"])))
    if readable and rng.random() < 0.5:
        cfg.append(("htmlMinSimilarity", rng.choice(["0", "0.05", "0.2", "0.5"])))
    if rng.random() < 0.5:
        cfg.append(("textEncoding", rng.choice(["bytes", "utf-8", "windows-1252", "auto", "auto", "latin9"])))
    if rng.random() < 0.08:
        cfg.append(UNKNOWN_KEYS[rng.randrange(len(UNKNOWN_KEYS))])
        traits.append("unknown key")

    # An archive of earlier years.
    if rng.random() < 0.12:
        traits.append("archive")
        db = rng.choice(["out/archive.db", "archive/essays.db"])
        study.folders.add(os.path.dirname(db))
        cfg.append(("archive", db))
        r = rng.random()
        add = True
        if r < 0.35:
            # made by the reference from an earlier year's documents, with these settings (or,
            # now and then, another chunk size: refused)
            settings = [(k, v) for k, v in cfg if k in (
                "gramsSize", "removePontuation", "removeNumbers", "lowerCase", "removeStopWords",
                "textEncoding", "languageFileName")]
            if rng.random() < 0.15:
                settings.append(("gramsSize", rng.choice(["1", "5"])))
                traits.append("archive of other settings")
            earlier = {}
            entries = []
            for i in range(rng.randint(1, 4)):
                tokens = document_tokens(previous, False)
                name = "earlier/%s%d.txt" % (rng.choice(["essay", "old", "alpha"]), i)
                earlier[name] = render_document(rng, tokens, "txt")
                entries.append(name)
            # handed in again this year, under the same name
            again = [e for e in file_entries if e in study.files]
            if again and rng.random() < 0.3:
                earlier[again[0]] = study.files[again[0]]
                entries.append(again[0])
            lines = ["saveLogIn=.", "dirVocabularies=.", "collusionMode=1", "archive=earlier.db",
                     "archiveAdd=1"] + ["%s=%s" % kv for kv in settings]
            if rng.random() < 0.5:
                lines.append("archiveTexts=1")
            lines += ["file%d=%s" % (i + 1, e) for i, e in enumerate(entries)]
            if class_study and rng.random() < 0.4:
                # the class handed in again: archived names of folder documents
                for path, data in study.files.items():
                    if path.startswith(class_dir + "/"):
                        earlier[path] = data
                lines.append("folder1=%s" % class_dir)
                traits.append("class archived before")
            study.earlier = {"files": earlier, "config": "\n".join(lines) + "\n", "db": db}
            traits.append("archive from an earlier year")
            add = rng.random() < 0.7
        elif r < 0.45:
            study.files[db] = b"not an archive\n"
            traits.append("not an archive")
            add = rng.random() < 0.5
        elif r < 0.55:
            traits.append("archive missing, no add")
            add = False
        if add:
            cfg.append(("archiveAdd", "1"))
        if rng.random() < 0.4:
            cfg.append(("archiveTexts", "1"))

    # Files an earlier run left in the output folders: replaced, or passed over.
    if rng.random() < 0.1 and voc_dir in study.folders and file_entries:
        stem = os.path.splitext(os.path.basename(file_entries[0]))[0]
        study.files[os.path.normpath(os.path.join(voc_dir, stem + ".voc"))] = b"00001\r\nstale chunk\r\n"
        study.files[os.path.normpath(os.path.join(voc_dir, "~tx999-1.tmp"))] = b"left by a killed run"
        traits.append("stale outputs")
    if rng.random() < 0.05 and log_dir in study.folders:
        study.files[os.path.normpath(os.path.join(log_dir, "log.log"))] = b"(1) 2020-01-01 00:00:00: old\r\n"

    # Repeated keys (the last wins), comments, order, blanks.
    if cfg and rng.random() < 0.1:
        key, _ = rng.choice(cfg)
        if key in ("gramsSize", "collusionMode", "lowerCase", "minSimilarity", "threads"):
            cfg.insert(0, (key, rng.choice(["1", "2", "5"])))
            traits.append("repeated key")
    if rng.random() < 0.3:
        rng.shuffle(cfg)
    lines = []
    if rng.random() < 0.5:
        lines.append("// Random study %d" % number)
    for key, value in cfg:
        if rng.random() < 0.05:
            lines.append("// " + rng.choice(["a comment", "gramsSize=9", "file9=x/y.txt"]))
        if rng.random() < 0.03:
            lines.append("")
        pattern = rng.choices(["%s=%s", "%s = %s", " %s=%s\t", "\t%s =%s "], [80, 10, 5, 5])[0]
        lines.append(pattern % (key, value))
    if rng.random() < 0.04:
        lines.insert(rng.randint(0, len(lines)), rng.choice(
            ["a line without an equals sign", "=orphan value", "gramsSize=", "   ", "// = ="]))
        traits.append("odd line")
    if rng.random() < 0.02:
        lines = ["// only a comment"]
        traits.append("no keys")
    study.files["study.cfg"] = config_bytes(rng, lines)
    if not all(p.isascii() for p in list(study.files) + list(study.folders)):
        traits.append("non-ASCII names")
    return study


def write_study(study, folder):
    os.makedirs(folder)
    for path, data in study.files.items():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    for sub in study.folders:
        os.makedirs(os.path.join(folder, sub), exist_ok=True)


def make_earlier_archive(study, folder, reference, scratch):
    """Runs the reference on the earlier year's study and puts its archive in the study."""
    os.makedirs(scratch)
    for path, data in study.earlier["files"].items():
        os.makedirs(os.path.join(scratch, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(scratch, path), "wb") as f:
            f.write(data)
    for path in ("lists.txt", "lang/lists-en.txt"):
        if path in study.files:
            os.makedirs(os.path.join(scratch, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(scratch, path), "wb") as f:
                f.write(study.files[path])
    with open(os.path.join(scratch, "study.cfg"), "w", encoding="utf-8") as f:
        f.write(study.earlier["config"])
    subprocess.run([reference, "study.cfg"], cwd=scratch, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    made = os.path.join(scratch, "earlier.db")
    if os.path.exists(made):
        shutil.copyfile(made, os.path.join(folder, study.earlier["db"]))
        return True
    return False


# --- Comparing --------------------------------------------------------------------------------


def tree(root):
    """Relative path -> bytes (None for a folder) of everything below root."""
    found = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        for d in dirnames:
            found[os.path.normpath(os.path.join(rel, d))] = None
        for name in filenames:
            path = os.path.join(dirpath, name)
            key = os.path.normpath(os.path.join(rel, name))
            if os.path.islink(path) or not os.path.isfile(path):
                found[key] = b"<not a regular file>"
                continue
            with open(path, "rb") as f:
                found[key] = f.read()
    return found


def slashes(data):
    return data.replace(b"\\", b"/")


STAMP = re.compile(rb"(?m)^\((\d)\) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d: ")
ELAPSED = re.compile(rb" \[\d{2,}:\d\d:\d\d\.\d\d\]")


def masked_log(data, strict=False):
    data = STAMP.sub(rb"(\1) <stamp>: ", data if strict else slashes(data))
    return ELAPSED.sub(b" [<elapsed>]", data)


def archive_dump(path):
    """The tables of an SQLite file as text, rows ordered by every column. The file's pages may
    differ between builds (free lists, page order) where what it holds does not; the compressed
    word blobs come out the same on both, so they are compared too."""
    lines = []
    try:
        con = sqlite3.connect("file:%s?immutable=1" % path.replace("?", "%3f").replace("#", "%23"), uri=True)
        try:
            lines.append("user_version %r" % con.execute("PRAGMA user_version").fetchone())
            schema = con.execute(
                "SELECT type, name, sql FROM sqlite_master ORDER BY type, name").fetchall()
            for row in schema:
                lines.append("schema %r" % (row,))
            for _, name, _ in [r for r in schema if r[0] == "table"]:
                quoted = '"%s"' % name.replace('"', '""')
                columns = len(con.execute("SELECT * FROM %s LIMIT 0" % quoted).description)
                order = ", ".join(str(i + 1) for i in range(columns))
                rows = con.execute("SELECT * FROM %s ORDER BY %s" % (quoted, order)).fetchall()
                if name == "documents":
                    # Names are paths as each platform gave them: "\\" reads as "/", as in the log.
                    rows = sorted((tuple(v.replace("\\", "/") if isinstance(v, str) else v for v in row)
                                   for row in rows), key=repr)
                for row in rows:
                    lines.append("%s %r" % (name, row))
        finally:
            con.close()
    except sqlite3.Error as e:
        lines.append("not readable as SQLite: %s" % e)
    return ("\n".join(lines) + "\n").encode()


def is_archive(data):
    return data is not None and data.startswith(b"SQLite format 3\0")


def outputs_of(before, after):
    """What a run left: new or changed entries, and removed ones."""
    changed = {k: v for k, v in after.items() if k not in before or before[k] != v}
    removed = {k for k in before if k not in after}
    return changed, removed


def diff_lines(a, b, limit=6):
    a_lines = a.decode("utf-8", "backslashreplace").splitlines()
    b_lines = b.decode("utf-8", "backslashreplace").splitlines()
    out = [line for line in difflib.unified_diff(a_lines, b_lines, "reference", "candidate", n=0, lineterm="")
           if not line.startswith(("---", "+++"))]
    if not out and a != b:
        out = ["(same lines; bytes differ: %d vs %d bytes%s)" % (
            len(a), len(b), ", line ends" if a.replace(b"\r", b"") == b.replace(b"\r", b"") else "")]
    return [line[:200] for line in out[:limit]]


def compare_study(ref_dir, cand_dir, before, ref_run, cand_run, strict=False):
    """The differences of one study, as (what, diff lines) pairs. Strict (two native programs):
    the standard streams and the log as they are, but for the study's folder and the times."""
    found = []
    ref_status, ref_out, ref_err = ref_run
    cand_status, cand_out, cand_err = cand_run
    if ref_status is None or cand_status is None:
        found.append(("did not run: %s" % ("reference" if ref_status is None else "candidate"),
                      [ref_err.decode(errors="replace")[:200] if ref_status is None else cand_err.decode(errors="replace")[:200]]))
        return found
    if ref_status % 256 != cand_status % 256:
        found.append(("exit status %d vs %d" % (ref_status, cand_status), []))
    for name, a, b in (("stdout", ref_out, cand_out), ("stderr", ref_err, cand_err)):
        if not strict:
            a, b = slashes(a.replace(b"\r", b"")), slashes(b.replace(b"\r", b""))
        a = mask_study_path(a, ref_dir)
        b = mask_study_path(b, cand_dir)
        if a != b:
            found.append((name, diff_lines(a, b)))
    ref_changed, ref_removed = outputs_of(before, tree(ref_dir))
    cand_changed, cand_removed = outputs_of(before, tree(cand_dir))
    for label, names in (("only in reference", sorted(set(ref_changed) - set(cand_changed))),
                         ("only in candidate", sorted(set(cand_changed) - set(ref_changed))),
                         ("removed only in reference", sorted(ref_removed - cand_removed)),
                         ("removed only in candidate", sorted(cand_removed - ref_removed))):
        if names:
            found.append(("%s: %s" % (label, ", ".join(names[:6]) + (" ..." if len(names) > 6 else "")), []))
    for name in sorted(set(ref_changed) & set(cand_changed)):
        a, b = ref_changed[name], cand_changed[name]
        if a is None or b is None:
            if (a is None) != (b is None):
                found.append(("%s: a folder on one side only" % name, []))
            continue
        if os.path.basename(name) == "log.log":
            a = mask_study_path(masked_log(a, strict), ref_dir)
            b = mask_study_path(masked_log(b, strict), cand_dir)
        elif is_archive(a) or is_archive(b):
            a = archive_dump(os.path.join(ref_dir, name))
            b = archive_dump(os.path.join(cand_dir, name))
        if a != b:
            found.append(("%s differs" % name, diff_lines(a, b)))
    return found


def mask_study_path(data, folder):
    """The study's own absolute folder (either side's) as <study>: the two sides run in two
    folders."""
    unix = os.path.abspath(folder).encode()
    windows = slashes(("Z:" + os.path.abspath(folder)).encode())
    return data.replace(windows, b"<study>").replace(windows.lower(), b"<study>").replace(unix, b"<study>")


# --- Running ----------------------------------------------------------------------------------


# A candidate run that writes no status for this long counts as hung.
STALL_SECONDS = int(os.environ.get("TX_PARITY_STALL_SECONDS", "60"))


def run_reference(program, folder):
    try:
        p = subprocess.run([program, "study.cfg"], cwd=folder, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return None, b"", b"timed out after 60 s"
    except OSError as e:
        return None, b"", str(e).encode()


def run_natively(program, names, root):
    """Runs program on every study below root, as many at a time as this process may use cores."""
    workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 2
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        return dict(zip(names, pool.map(lambda name: run_reference(program, os.path.join(root, name)), names)))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def batch_quoted(path):
    # % is cmd's variable mark, also in a batch file and in quotes
    return '"%s"' % windows_path(path).replace("%", "%%")


def run_candidates(wine, exe, names, cand_root, results, env, log):
    """Runs every study in one batch file under one Wine cmd; the studies whose run is missing
    after a stall are marked and the rest run again."""
    pending = list(names)
    timed_out = set()
    attempt = 0
    while pending:
        attempt += 1
        batch = os.path.join(results, "run-%d.bat" % attempt)
        lines = ["@echo off"]
        for name in pending:
            folder = os.path.join(cand_root, name)
            base = os.path.join(results, name)
            # Wine's cmd runs "goto" after "||" even when the command succeeded, and "cd" keeps
            # the last ERRORLEVEL: check where cd landed instead.
            lines += [
                "cd /d %s" % batch_quoted(folder),
                'if /i not "%%CD%%"==%s goto nocd_%s' % (batch_quoted(folder), name),
                "%s study.cfg >%s 2>%s" % (batch_quoted(exe), batch_quoted(base + ".stdout"),
                                           batch_quoted(base + ".stderr")),
                ">%s echo %%ERRORLEVEL%%" % batch_quoted(base + ".status"),
                "goto done_%s" % name,
                ":nocd_%s" % name,
                ">%s echo cd failed" % batch_quoted(base + ".status"),
                ":done_%s" % name,
            ]
        with open(batch, "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
        limit = 60 + 5 * len(pending)
        with open(log, "ab") as out:
            proc = subprocess.Popen(
                ["env", "-u", "DISPLAY", "timeout", "-k", "10", str(limit), wine, "cmd", "/c",
                 windows_path(batch)], stdin=subprocess.DEVNULL, stdout=out, stderr=out, env=env,
                start_new_session=True)
            last_progress, done, stalled = time.time(), 0, False
            while proc.poll() is None:
                time.sleep(0.2)
                now_done = sum(os.path.exists(os.path.join(results, n + ".status")) for n in pending)
                if now_done != done:
                    done, last_progress = now_done, time.time()
                elif time.time() - last_progress > STALL_SECONDS:
                    # one study hangs: end this batch (our own process group) and go on after it
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
                    stalled = True
                    break
        left = [n for n in pending if not os.path.exists(os.path.join(results, n + ".status"))]
        if left == pending and not stalled:
            break  # Wine ran nothing at all
        if left:
            timed_out.add(left[0])
        pending = left[1:]
    runs = {}
    for name in names:
        base = os.path.join(results, name)
        if name in timed_out or not os.path.exists(base + ".status"):
            runs[name] = (None, b"", b"timed out or not run under Wine")
            continue
        with open(base + ".status", "rb") as f:
            status_text = f.read().strip()
        try:
            status = int(status_text)
        except ValueError:
            runs[name] = (None, b"", b"status: " + status_text)
            continue

        def read(suffix):
            try:
                with open(base + suffix, "rb") as f:
                    return f.read()
            except OSError:
                return b""
        runs[name] = (status, read(".stdout"), read(".stderr"))
    return runs


class WinePrefix:
    """A temporary Wine prefix with its own server, unless WINEPREFIX names one already."""

    def __init__(self, wine, log):
        self.wine = wine
        self.log = log
        self.env = dict(os.environ)
        self.env.setdefault("WINEDEBUG", "-all")
        self.env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
        # Wine gives files on disk UTF-8 names only under a UTF-8 locale.
        if "UTF-8" not in (self.env.get("LC_ALL") or self.env.get("LANG") or "").upper().replace("UTF8", "UTF-8"):
            self.env["LC_ALL"] = "C.UTF-8"
        self.own = "WINEPREFIX" not in os.environ
        self.server = self._wineserver()

    def _wineserver(self):
        found = shutil.which(self.wine)
        if found:
            sibling = os.path.join(os.path.dirname(os.path.realpath(found)), "wineserver")
            if os.path.exists(sibling):
                return sibling
            sibling = os.path.join(os.path.dirname(found), "wineserver")
            if os.path.exists(sibling):
                return sibling
        return "wineserver"

    def __enter__(self):
        if self.own:
            self.env["WINEPREFIX"] = tempfile.mkdtemp(prefix="txparity-wine.")
            subprocess.run(["env", "-u", "DISPLAY", "timeout", "30", self.server, "-p"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # to a file, not a pipe: the services wineboot starts keep its output open
            with open(self.log, "wb") as log:
                boot = subprocess.run(["env", "-u", "DISPLAY", "timeout", "-k", "10", "300", self.wine,
                                       "wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=log)
            if boot.returncode != 0:
                with open(self.log, "rb") as log:
                    sys.stderr.write(log.read().decode(errors="replace")[-2000:])
                self.__exit__()
                raise SystemExit("wineboot failed (status %d)" % boot.returncode)
        return self

    def __exit__(self, *exc):
        if self.own and self.env.get("WINEPREFIX"):
            prefix = self.env.pop("WINEPREFIX")
            subprocess.run(["env", "-u", "DISPLAY", "timeout", "60", self.server, "-k"],
                           env=dict(self.env, WINEPREFIX=prefix),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The server's socket folder is named by the prefix's device and inode; it outlives
            # the server.
            info = os.stat(prefix)
            sockets = "server-%x-%x" % (info.st_dev, info.st_ino)
            for folder in glob.glob(os.path.join(tempfile.gettempdir(), "*wine*", sockets)):
                shutil.rmtree(folder, ignore_errors=True)
                try:
                    os.rmdir(os.path.dirname(folder))
                except OSError:
                    pass
            shutil.rmtree(prefix, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reference", required=True, metavar="PROGRAM", help="the native program")
    candidates = parser.add_mutually_exclusive_group(required=True)
    candidates.add_argument("--candidate", metavar="EXE", help="the Windows .exe, run under Wine")
    candidates.add_argument("--candidate-native", metavar="PROGRAM2",
                            help="another native program, run as the reference is")
    parser.add_argument("--wine", default="wine", help="the Wine loader (wine)")
    parser.add_argument("--count", type=int, default=300, metavar="N", help="studies (300)")
    parser.add_argument("--seed", default="1", metavar="S", help="seed of the studies (1)")
    parser.add_argument("--work", metavar="DIR", help="working folder (default: a temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    parser.add_argument("--unicode-names", action="store_true",
                        help="also Polish, Vietnamese, Greek and Arabic file and folder names")
    args = parser.parse_args()

    started = time.time()
    reference = os.path.abspath(shutil.which(args.reference) or args.reference)
    native = args.candidate_native is not None
    candidate = os.path.abspath(args.candidate_native if native else args.candidate)
    for program in (reference, candidate):
        if not os.path.isfile(program):
            raise SystemExit("not a file: %s" % program)
    # the batch file is read in the console's code page
    if not native and not (candidate + os.path.abspath(args.work or "")).isascii():
        raise SystemExit("the candidate and the working folder need ASCII paths")
    made_work = args.work is None or not os.path.exists(args.work)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="txparity."))
    os.makedirs(work, exist_ok=True)
    subfolders = ["gen", "ref", "cand", "results", "earlier"]
    for sub in subfolders:
        shutil.rmtree(os.path.join(work, sub), ignore_errors=True)
        os.makedirs(os.path.join(work, sub))

    try:
        return run_all(args, reference, candidate, work, started)
    finally:
        if not args.keep:
            if made_work:
                shutil.rmtree(work, ignore_errors=True)
            else:
                for sub in subfolders:
                    shutil.rmtree(os.path.join(work, sub), ignore_errors=True)
                for extra in ("studies.txt", "wine.log", "wineboot.log"):
                    if os.path.exists(os.path.join(work, extra)):
                        os.remove(os.path.join(work, extra))


def run_all(args, reference, candidate, work, started):
    width = max(3, len(str(args.count)))
    names = ["%0*d" % (width, n) for n in range(1, args.count + 1)]
    studies = {}
    with open(os.path.join(work, "studies.txt"), "w", encoding="utf-8") as notes:
        for n, name in enumerate(names, 1):
            study = make_study(args.seed, n, args.unicode_names)
            folder = os.path.join(work, "gen", name)
            write_study(study, folder)
            if study.earlier and not make_earlier_archive(
                    study, folder, reference, os.path.join(work, "earlier", name)):
                study.traits.append("(no earlier archive made)")
            studies[name] = study
            notes.write("%s: %s\n" % (name, ", ".join(study.traits) or "plain"))
            shutil.copytree(folder, os.path.join(work, "ref", name), symlinks=True)
            shutil.copytree(folder, os.path.join(work, "cand", name), symlinks=True)
    generated = time.time()

    if args.candidate_native is not None:
        wine_started = time.time()
        ref_runs = run_natively(reference, names, os.path.join(work, "ref"))
        cand_started = ref_done = time.time()
        cand_runs = run_natively(candidate, names, os.path.join(work, "cand"))
        cand_done = wine_done = time.time()
    else:
        with WinePrefix(args.wine, os.path.join(work, "wineboot.log")) as prefix:
            wine_started = cand_started = time.time()
            with concurrent.futures.ThreadPoolExecutor(max_workers=1) as wine_pool:
                # the reference runs meanwhile, on the cores Wine leaves
                cand_future = wine_pool.submit(
                    run_candidates, args.wine, candidate, names, os.path.join(work, "cand"),
                    os.path.join(work, "results"), prefix.env, os.path.join(work, "wine.log"))
                ref_runs = run_natively(reference, names, os.path.join(work, "ref"))
                ref_done = time.time()
                cand_runs = cand_future.result()
            cand_done = time.time()
        wine_done = time.time()

    differ = 0
    for name in names:
        before = tree(os.path.join(work, "gen", name))
        found = compare_study(os.path.join(work, "ref", name), os.path.join(work, "cand", name),
                              before, ref_runs[name], cand_runs[name], args.candidate_native is not None)
        if not found:
            continue
        differ += 1
        traits = studies[name].traits
        print("study %s: %s%s" % (name, "; ".join(what for what, _ in found),
                                   "  [%s]" % ", ".join(traits) if traits else ""))
        shown = [line for _, lines in found for line in lines][:8]
        for line in shown:
            print("    %s" % line)
    finished = time.time()
    print("elapsed %.1f s: generation %.1f s, Wine prefix %.1f s, reference %.1f s, "
          "candidate %.1f s, comparison %.1f s"
          % (finished - started, generated - started,
             (wine_started - generated) + (wine_done - cand_done), ref_done - wine_started,
             cand_done - cand_started, finished - wine_done))
    print("%d studies, %d differ" % (len(names), differ))
    if args.keep:
        print("kept: %s" % work)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
