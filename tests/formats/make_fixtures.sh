#!/usr/bin/env bash
# Remakes the document readers' fixtures in this folder from essay.txt, with LibreOffice Writer
# (headless) and standard tools. The results are committed, so the test run needs no LibreOffice.
#
#   bash tests/formats/make_fixtures.sh
#
# The committed files were made with LibreOffice 7.4.7.2 40(Build:2) (Debian 12's
# libreoffice-writer-nogui) and checked with poppler-utils 22.12. LibreOffice puts the time of
# the run into the PDFs and the zip members' dates, and a random salt into the encrypted DOCX, so
# a remake of those (and of truncated.docx, cut from them) differs in bytes but not in text. The
# HTML, the RTF and the rest come out byte for byte the same.
#
# The essay goes into Writer through the plain-text import (UTF-8); its paragraphs then get the
# "Text body" style and its foreign words italics, as a student's document would have, so that
# every format holds runs, styles and spacing and not one preformatted block. Every format is
# then exported from that one ODT, and the script checks that each still holds the essay.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/packages.sh
source "$root/scripts/packages.sh"
command -v soffice >/dev/null || ensure_packages libreoffice-writer-nogui
command -v pdftotext >/dev/null || ensure_packages poppler-utils
command -v python3 >/dev/null || ensure_packages python3

# A profile of its own: works as root, never meets a running office, and goes away at the end.
profile=$(mktemp -d /tmp/txc-fixtures-profile.XXXXXX)
work=$(mktemp -d /tmp/txc-fixtures-work.XXXXXX)
trap 'rm -rf "$profile" "$work"' EXIT
export LC_ALL=C.UTF-8 TZ=UTC

office() {
  if ! timeout -k 10 300 soffice -env:UserInstallation="file://$profile" --headless --norestore \
      --nolockcheck --nologo --nodefault "$@" >"$work/office.log" 2>&1; then
    cat "$work/office.log" >&2
    echo "soffice failed: $*" >&2
    exit 1
  fi
}

echo "Using $(soffice --version)"
office --terminate_after_init

# Writer's own macros for what the command line cannot do: restyle, and a DOCX password.
cat >"$profile/user/basic/Standard/Module1.xba" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Function Hidden() As Object
  Dim load(0) As New com.sun.star.beans.PropertyValue
  load(0).Name = "Hidden" : load(0).Value = True
  Hidden = load()
End Function

Sub Finish(target As String, message As String)
  If message = "" Then
    StarDesktop.terminate()
    Exit Sub
  End If
  Dim f As Integer
  f = FreeFile
  Open target + ".error" For Output As #f
  Print #f, message
  Close #f
  StarDesktop.terminate()
End Sub

Sub MakeOdt(source As String, target As String)
  On Error Goto Failed
  Dim load(2) As New com.sun.star.beans.PropertyValue
  load(0).Name = "Hidden" : load(0).Value = True
  load(1).Name = "FilterName" : load(1).Value = "Text (encoded)"
  load(2).Name = "FilterOptions" : load(2).Value = "UTF8,LF,,,"
  Dim doc As Object
  doc = StarDesktop.loadComponentFromURL(ConvertToURL(source), "_blank", 0, load())
  Dim paragraphs As Object
  paragraphs = doc.Text.createEnumeration()
  Do While paragraphs.hasMoreElements()
    paragraphs.nextElement().ParaStyleName = "Text body"
  Loop
  Dim word As Variant, search As Object, found As Object, i As Integer
  For Each word In Array("saudade", "clé", "clair", "pão de queijo")
    search = doc.createSearchDescriptor()
    search.SearchString = word
    search.SearchCaseSensitive = True
    search.SearchWords = True
    found = doc.findAll(search)
    If found.getCount() = 0 Then Error 1
    For i = 0 To found.getCount() - 1
      found.getByIndex(i).CharPosture = com.sun.star.awt.FontSlant.ITALIC
    Next i
  Next word
  Rem Unmodified, it is stored without the time of the run.
  doc.setModified(False)
  Dim store(0) As New com.sun.star.beans.PropertyValue
  store(0).Name = "FilterName" : store(0).Value = "writer8"
  doc.storeToURL(ConvertToURL(target), store())
  doc.close(True)
  Finish(target, "")
  Exit Sub
Failed:
  Finish(target, "MakeOdt: " + Error$)
End Sub

Sub SaveDocxWithPassword(source As String, target As String, password As String)
  On Error Goto Failed
  Dim doc As Object
  doc = StarDesktop.loadComponentFromURL(ConvertToURL(source), "_blank", 0, Hidden())
  Rem The key names the OOXML export reads; without CryptoType it refuses to write.
  Dim secret(1) As New com.sun.star.beans.NamedValue
  secret(0).Name = "OOXPassword" : secret(0).Value = password
  secret(1).Name = "CryptoType" : secret(1).Value = "StrongEncryptionDataSpace"
  Dim store(1) As New com.sun.star.beans.PropertyValue
  store(0).Name = "FilterName" : store(0).Value = "MS Word 2007 XML"
  store(1).Name = "EncryptionData" : store(1).Value = secret()
  doc.storeToURL(ConvertToURL(target), store())
  doc.close(True)
  Finish(target, "")
  Exit Sub
Failed:
  Finish(target, "SaveDocxWithPassword: " + Error$)
End Sub
</script:module>
EOF

macro() {  # name, target, arguments...
  local name=$1 target=$2 call
  shift 2
  call=$(printf '"%s",' "$@")
  office "macro:///Standard.Module1.$name(${call%,})"
  if [ -e "$target.error" ] || [ ! -s "$target" ]; then
    cat "$target.error" >&2 2>/dev/null || true
    echo "$name made no $target" >&2
    exit 1
  fi
}

cp "$here/essay.txt" "$work/essay.txt"
cd "$work"
macro MakeOdt "$work/essay.odt" "$work/essay.txt" "$work/essay.odt"
office --convert-to 'docx:MS Word 2007 XML' essay.odt
office --convert-to 'rtf:Rich Text Format' essay.odt
office --convert-to 'html:HTML (StarWriter)' essay.odt
office --convert-to pdf:writer_pdf_Export essay.odt

mkdir -p damaged locked
office --convert-to 'pdf:writer_pdf_Export:{"EncryptFile":{"type":"boolean","value":"true"},"DocumentOpenPassword":{"type":"string","value":"secret"}}' --outdir locked essay.odt
mv locked/essay.pdf damaged/encrypted.pdf
macro SaveDocxWithPassword "$work/damaged/encrypted.docx" "$work/essay.odt" "$work/damaged/encrypted.docx" secret

# The essay in the other encodings a student's text file comes in.
iconv -f UTF-8 -t WINDOWS-1252 "$here/essay.txt" >essay-windows-1252.txt
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$here/essay.txt"; } >essay-bom.txt

# Damaged and unreadable documents.
size=$(stat -c %s essay.docx)
head -c $((size / 2)) essay.docx >damaged/truncated.docx
cp "$here/essay.txt" damaged/mislabelled.pdf
: >damaged/empty.pdf
python3 - <<'EOF'
import zipfile

# Fixed dates: these archives then come out the same on every run.
def copy_with(source, target, replace):
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w") as new:
        for item in old.infolist():
            info = zipfile.ZipInfo(item.filename, (1980, 1, 1, 0, 0, 0))
            info.compress_type = item.compress_type
            data = replace.get(item.filename)
            if callable(data):
                with new.open(info, "w") as out:
                    data(out)
            else:
                new.writestr(info, old.read(item.filename) if data is None else data)

with zipfile.ZipFile("damaged/empty.docx", "w"):
    pass  # just the end-of-central-directory record

# Cut before the fourth paragraph: well-formed up to there, three paragraphs that a reader
# must not hand on, then no end.
content = zipfile.ZipFile("essay.odt").read("content.xml")
cut = -1
for _ in range(4):
    cut = content.index(b"<text:p ", cut + 1)
copy_with("essay.odt", "damaged/notxml.odt", {"content.xml": content[:cut]})

document = zipfile.ZipFile("essay.docx").read("word/document.xml")
body_start = document.index(b"<w:body>") + len(b"<w:body>")
first_end = document.index(b"</w:p>") + len(b"</w:p>")
head, first, rest = document[:body_start], document[body_start:first_end], document[first_end:]

# 20,000 elements deep around the first paragraph, twice the readers' limit.
deep = head + b"<w:sdt><w:sdtContent>" * 10000 + first + b"</w:sdtContent></w:sdt>" * 10000 + rest
copy_with("essay.docx", "damaged/deep.docx", {"word/document.xml": deep})

def bomb(out):
    out.write(head + first + b"<w:p><w:r><w:t>")
    chunk = b"a" * (1 << 20)
    for _ in range(100):  # 100 MiB of text, beyond the readers' 64 MiB
        out.write(chunk)
    out.write(b"</w:t></w:r></w:p>" + rest)
copy_with("essay.docx", "damaged/bomb.docx", {"word/document.xml": bomb})
EOF

# Checks: every export still holds the essay's paragraphs, and the locked ones are locked.
mkdir -p back/in
for format in odt docx rtf html; do cp "essay.$format" "back/in/from-$format.$format"; done
office --convert-to 'txt:Text (encoded):UTF8,LF,,,' --outdir back back/in/*
pdftotext -enc UTF-8 essay.pdf back/from-pdf.txt
pdftotext -enc UTF-8 -upw secret damaged/encrypted.pdf back/from-encrypted-pdf.txt
status=0
pdftotext damaged/encrypted.pdf - >/dev/null 2>back/locked.log || status=$?
if [ "$status" -ne 1 ] || ! grep -qi password back/locked.log; then
  echo "encrypted.pdf opens without its password (status $status)" >&2
  exit 1
fi
head -c 4 damaged/encrypted.docx | cmp -s - <(printf '\xd0\xcf\x11\xe0') ||
  { echo "encrypted.docx is not a compound file" >&2; exit 1; }
python3 - "$here/essay.txt" <<'EOF'
import sys, zipfile
raw = open(sys.argv[1], "rb").read()
if raw.startswith(b"\xef\xbb\xbf") or b"\r" in raw:
    sys.exit("essay.txt must be UTF-8 without a BOM, with LF line ends")
essay = raw.decode("utf-8")
paragraphs = essay.splitlines()
def words(text):
    return text.split()
for format in ["odt", "docx", "rtf", "html"]:
    text = open(f"back/from-{format}.txt", encoding="utf-8-sig").read()
    # Spacing aside: read as HTML, the double space is one.
    lines = [words(line) for line in text.splitlines() if line.strip()]
    if lines != [words(paragraph) for paragraph in paragraphs]:
        sys.exit(f"essay.{format} does not read back as the essay's paragraphs")
for name in ["from-pdf", "from-encrypted-pdf"]:
    if words(open(f"back/{name}.txt", encoding="utf-8").read()) != words(essay):
        sys.exit(f"{name}: the PDF's words are not the essay's")
if words(open("essay-windows-1252.txt", encoding="cp1252").read()) != words(essay):
    sys.exit("essay-windows-1252.txt is not the essay")
for name in ["damaged/deep.docx", "damaged/bomb.docx"]:
    with zipfile.ZipFile(name) as archive:
        if archive.testzip() is not None:
            sys.exit(f"{name} is not a sound zip")
EOF

# Only now, with everything made and checked, replace the committed files.
mkdir -p "$here/damaged"
for file in essay.odt essay.docx essay.rtf essay.html essay.pdf essay-windows-1252.txt essay-bom.txt; do
  cp "$file" "$here/$file"
done
for file in truncated.docx encrypted.pdf encrypted.docx empty.docx notxml.odt deep.docx bomb.docx \
    mislabelled.pdf empty.pdf; do
  cp "damaged/$file" "$here/damaged/$file"
done
cd "$here"
ls -l essay* damaged/*
