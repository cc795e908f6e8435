// Telling a document's format by its content, then by its name.
#include "formats/formats.h"

#include <gtest/gtest.h>

#include "zip_builder.h"

// Each row gives a name, the bytes and the format expected of the pair. Several rows set the two
// against each other, so a change in the order of detectFormat's checks shows up here.
TEST(DetectFormat, ContentFirstThenTheNameThenText) {
  const std::string docx = buildZip({{.name = "word/document.xml", .data = "<w:document/>"}});
  const std::string odt = buildZip({{.name = "mimetype", .data = "application/vnd.oasis.opendocument.text",
                                     .deflated = false},
                                    {.name = "content.xml", .data = "<office:document-content/>"}});
  // Differs from the ODT archive in its mimetype, so it shows that having such a member is not
  // enough.
  const std::string spreadsheet = buildZip({{.name = "mimetype",
                                             .data = "application/vnd.oasis.opendocument.spreadsheet",
                                             .deflated = false}});
  struct Case {
    const char* name;
    std::string bytes;
    TDocumentFormat want;
  };
  const Case cases[] = {
      {"essay.txt", "plain words", TDocumentFormat::text},
      {"essay", docx, TDocumentFormat::docx},
      {"essay.pdf", docx, TDocumentFormat::docx},  // the content wins over the name
      {"essay.txt", odt, TDocumentFormat::odt},
      {"sheet.ods", spreadsheet, TDocumentFormat::text},
      {"notes.zip", buildZip({{.name = "a.txt", .data = "a"}}), TDocumentFormat::text},
      {"essay", "\xEF\xBB\xBF  {\\rtf1 x}", TDocumentFormat::rtf},
      {"essay", "%PDF-1.7\n", TDocumentFormat::pdf},
      {"essay", "a text on %PDF- files", TDocumentFormat::text},
      {"essay.doc", "\n<!DOCTYPE html><p>x", TDocumentFormat::html},
      {"essay", "<HTML><body>x", TDocumentFormat::html},
      {"essay", "<p>a paragraph</p>", TDocumentFormat::text},
      // A file named as text is text, whatever its start, unless it is a zip archive.
      {"page.txt", "<html><body>source code</body></html>", TDocumentFormat::text},
      {"notes.TXT", "{\\rtf1 x}", TDocumentFormat::text},
      {"notes.txt", "%PDF-1.7\n", TDocumentFormat::text},
      {"dir.d/page.HTM", "<p>x</p>", TDocumentFormat::html},
      {"C:\\work\\essay.DOCX", "not a zip", TDocumentFormat::docx},
      {"essay.odt", "", TDocumentFormat::odt},
      {"essay.rtf", "plain", TDocumentFormat::rtf},
      {"essay.docx.txt", "plain", TDocumentFormat::text},
      {"folder.pdf/essay", "plain", TDocumentFormat::text},
  };
  for (const Case& c : cases) {
    // Many rows share the name "essay", so the first bytes are added to tell which one failed.
    SCOPED_TRACE(std::string(c.name) + " " + c.bytes.substr(0, 16));
    EXPECT_EQ(detectFormat(c.name, c.bytes), c.want);
  }
}

// Covers the check formattedText makes before it calls a reader; default readers are enough
// because the PDF branch is never reached.
TEST(FormattedText, AnEncryptedOfficeDocumentIsNamedForWhatItIs) {
  // Only these eight bytes are compared, so zeros can stand for the rest of the file.
  std::string compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  compoundFile.resize(512, '\0');
  // Starts non-empty so that the test proves a failed call clears what the caller's string held
  // before.
  std::string text = "left over";
  std::string error;
  // With UINT64_MAX as the limit, the refusal cannot come from the size check.
  EXPECT_FALSE(formattedText(TDocumentFormat::docx, "secret.docx", compoundFile, TFormatReaders(), UINT64_MAX, text,
                             error));
  EXPECT_EQ(text, "");
  // The exact message matters: a failure inside the DOCX reader would also return false with an
  // empty text, and only the wording shows that the signature was recognised.
  EXPECT_EQ(error, "an encrypted document, or one saved in the older binary format, which is not read");
}
