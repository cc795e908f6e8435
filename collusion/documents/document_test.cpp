// One document: its path, loading with warnings, and its vocabulary file name.
#include "documents/document.h"

#include <gtest/gtest.h>

#include "base/memory.h"
#include "base/paths.h"
#include "run_context.h"
#include "temp_dir.h"
#include "zip_builder.h"

using Entries = std::vector<std::string>;

// An empty string passed to these setters leaves the earlier value in place, so a blank setting
// cannot wipe a name or a text. Setting a text counts no chunks, which is why the vocabulary is
// still empty at the end.
TEST(Document, JoinsItsFullPathAndIgnoresEmptySetters) {
  TDocument document("a.txt", "C:/input");
  EXPECT_EQ(document.fullPath(), std::string("C:/input") + kPathSeparator + "a.txt");
  document.names().setFileName("");
  document.names().setDirectory("");
  document.setText("first");
  document.setText("");
  EXPECT_EQ(document.fileName(), "a.txt");
  EXPECT_EQ(document.directory(), "C:/input");
  EXPECT_EQ(document.text(), "first");
  EXPECT_EQ(document.chunkCount(), 0);
}

// Loading normalises line breaks: "one\r\ntwo" becomes "one\ntwo\n", with CRLF cut to LF and a
// break added after the last line. A file of nothing but breaks still counts as having text, while
// one of zero bytes is refused as empty.
TEST(Document, LoadReadsTextOrWarns) {
  RunContext context({{"isToshowWarning", "1"}});
  TempDir dir;
  dir.write("full.txt", "one\r\ntwo");
  dir.write("breaks.txt", "\n\n");
  dir.write("empty.txt", "");

  TDocument full("full.txt", dir.str());
  EXPECT_TRUE(full.load());
  EXPECT_EQ(full.text(), "one\ntwo\n");
  TDocument breaks("breaks.txt", dir.str());
  EXPECT_TRUE(breaks.load());
  EXPECT_EQ(breaks.text(), "\n\n");

  TDocument empty("empty.txt", dir.str());
  TDocument missing("missing.txt", dir.str());
  TDocument folder(".", dir.str());  // a directory is not a document
  EXPECT_FALSE(empty.load());
  EXPECT_FALSE(missing.load());
  EXPECT_FALSE(folder.load());
  // The leading 3 is what the log puts before a warning. A folder is reported in the same words as
  // a missing file, and the entries follow the order of the load calls.
  EXPECT_EQ(context.entries(), (Entries{"3 warning_empty_File " + empty.fullPath(),
                                        "3 warning_file_not_found " + missing.fullPath(),
                                        "3 warning_file_not_found " + folder.fullPath()}));
}

// With warnings switched off the log stays empty, so the false that load returns is the caller's
// one sign of the failure.
TEST(Document, LoadWarnsOnlyWhenWarningsAreOn) {
  RunContext context({});
  TDocument missing("missing.txt", "no-such-dir");
  EXPECT_FALSE(missing.load());
  EXPECT_TRUE(context.entries().empty());
}

// The text from the last dot on gives way to ".voc": "report.final.txt" keeps "report.final", and
// ".txt", which has nothing before its dot, becomes just ".voc".
TEST(Document, SaveVocabularyNamesTheFileAfterTheDocument) {
  struct Case { const char* fileName; const char* written; };
  const Case cases[] = {
      {"report.final.txt", "report.final.voc"},
      {".txt", ".voc"},
      {"notes", "notes.voc"},  // a name without a dot keeps all of it
  };
  RunContext context({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    TempDir dir;
    TDocument document(c.fileName, "in");
    document.vocabulary()->addChunk("a b");
    EXPECT_TRUE(document.saveVocabulary(dir.str()));
    // Compared as raw bytes, so the CRLF after the number and the absence of a break after the
    // last chunk are both part of the format being held fixed.
    EXPECT_EQ(readBytes(dir.file(c.written)), "1\r\na b");
  }
  TDocument document("a.txt", "in");
  EXPECT_FALSE(document.saveVocabulary(""));
  EXPECT_FALSE(document.saveVocabulary("no-such-dir"));
}

// The limit is the memory divided by kBytesPerDocumentByte, rounded down. With 4 bytes per
// document byte, 4 GiB allows 1 GiB, 3 bytes more still allow 1 GiB, and a single byte allows 0. A
// figure of 0 means unknown and lifts the limit instead.
TEST(Document, TheLargestDocumentIsWhatTheMemoryLeftHolds) {
  struct Case { uint64_t available, largest; };
  const uint64_t gigabyte = uint64_t{1} << 30;
  const Case cases[] = {
      {kBytesPerDocumentByte * gigabyte, gigabyte},
      {kBytesPerDocumentByte * gigabyte + kBytesPerDocumentByte - 1, gigabyte},
      {0, UINT64_MAX},  // unknown memory: every document is tried
      {1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    EXPECT_EQ(largestDocument(c.available), c.largest);
  }
}

TEST(Document, LoadNamesAFileTooLargeForTheMemoryLeftInsteadOfReadingIt) {
  RunContext context({{"isToshowWarning", "1"}});
  TempDir dir;
  dir.write("small.txt", std::string(100, 'a'));
  dir.write("large.txt", std::string(101, 'a'));
  // 400 bytes at 4 per document byte give a limit of 100, so the 100-byte file just fits and the
  // 101-byte one is refused. Calling load without a limit is what makes it ask for this figure.
  setAvailableMemoryForTesting(100 * kBytesPerDocumentByte);
  TDocument small("small.txt", dir.str());
  TDocument large("large.txt", dir.str());
  const bool smallLoaded = small.load();
  const bool largeLoaded = large.load();
  // The figure outlives this test's objects, so it is reset before the checks; otherwise later
  // loads in the same process would run under the 400-byte setting.
  setAvailableMemoryForTesting(0);
  EXPECT_TRUE(smallLoaded);
  EXPECT_FALSE(largeLoaded);
  EXPECT_TRUE(large.text().empty());
  EXPECT_EQ(context.entries(), (Entries{"3 warning_file_too_large " + large.fullPath()}));
}

// The student's name replaces the stem and the last extension is kept, so "essay.final.docx" ends
// in ".docx" alone. Characters that file names cannot hold on some platforms, and the tab, become
// one underscore apiece. Without a student the file's own name stands.
TEST(Document, OutputNamesFollowTheStudentWhenThereIsOne) {
  struct Case { const char* file; const char* display; const char* want; };
  const Case cases[] = {
      {"essay.txt", "", "essay.txt"},
      {"essay.txt", "Emma Dubois", "Emma Dubois.txt"},
      {"essay.final.docx", "J. Smith", "J. Smith.docx"},
      {"README", "Liam Martin", "Liam Martin.README"},  // its stem stays the student's
      {"essay.txt", "a<b>c:d\"e|f?g*h\\i", "a_b_c_d_e_f_g_h_i.txt"},
      {"essay.txt", "tab\there", "tab_here.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    TDocumentNames names(c.file, "in");
    names.setStudent(c.display);
    EXPECT_EQ(names.output(), c.want);
  }
}

TEST(Document, ReadsEachFormatAsTheTextItShowsAndDecodesPlainText) {
  // One entry, word/document.xml, is all the archive holds; the expected "Word text\n" shows that
  // the reader needs no other part of a DOCX package.
  const std::string docx = buildZip({{.name = "word/document.xml",
                                      .data = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                              "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Word text"
                                              "</w:t></w:r></w:p></w:body></w:document>"}});
  TDocumentReading utf8;
  utf8.encoding = TTextEncoding::utf8;
  TDocumentReading automatic;
  automatic.encoding = TTextEncoding::automatic;
  const TDocumentReading bytes;
  struct Case {
    const char* name;
    std::string content;
    TDocumentReading reading;
    TDocumentFormat format;
    std::string text;  // with error empty
    std::string error;
  };
  // The content can outrank the name: the same archive is read as DOCX under "renamed.txt". The
  // encoding rule matters for plain text: the byte E9 stays as it is under bytes and becomes C3 A9
  // under automatic. The UTF-16 row gives its length, 10, because its zero bytes would otherwise
  // end the string early.
  const Case cases[] = {
      {"plain.txt", "caf\xE9\r\nline", bytes, TDocumentFormat::text, "caf\xE9\nline\n", ""},
      {"plain.txt", "caf\xE9\r\nline", automatic, TDocumentFormat::text, "caf\xC3\xA9\nline\n", ""},
      {"plain.txt", "\xEF\xBB\xBFok", utf8, TDocumentFormat::text, "ok\n", ""},
      {"essay.docx", docx, bytes, TDocumentFormat::docx, "Word text\n", ""},
      {"renamed.txt", docx, bytes, TDocumentFormat::docx, "Word text\n", ""},
      {"essay.rtf", "{\\rtf1\\ansi caf\\'e9\\par}", bytes, TDocumentFormat::rtf, "caf\xC3\xA9\n", ""},
      {"renamed", "{\\rtf1 RTF\\par}", bytes, TDocumentFormat::rtf, "RTF\n", ""},
      {"source.txt", "<html><b>x</b></html>", bytes, TDocumentFormat::text, "<html><b>x</b></html>\n", ""},
      {"notepad.txt", std::string("\xFF\xFEo\0k\0\r\0\n\0", 10), automatic, TDocumentFormat::text, "ok\n", ""},
      // Named for a format its content is not: refused, not compared as bytes.
      {"fake.docx", "plain words", bytes, TDocumentFormat::docx, "",
       "not a zip archive: no end record"},
      {"fake.rtf", "plain words", bytes, TDocumentFormat::rtf, "", ""},
      {"empty.docx", "", bytes, TDocumentFormat::text, "", ""},
      {"a.zip", buildZip({{.name = "a.txt", .data = "zipped"}}), bytes, TDocumentFormat::text, "", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string trace = c.name;
    trace += ' ';
    trace += c.content.substr(0, 12);
    SCOPED_TRACE(trace);
    std::string text;
    const TDocumentRead read = readDocumentText(dir.write(c.name, c.content), c.reading, UINT64_MAX, text);
    // The status tells whether the file's bytes were had. A reader that then fails on them leaves
    // the status at read and gives its reason in error, so callers must look at both.
    EXPECT_EQ(read.status, TReadStatus::read);
    EXPECT_EQ(read.format, c.format);
    // An empty expected text marks rows that are checked less strictly. For RTF some reason must
    // be given, but its wording is left open; for plain text the error must be empty and the text
    // itself is not compared.
    if (c.format == TDocumentFormat::rtf && c.text.empty()) {
      EXPECT_FALSE(read.error.empty());
    } else if (c.format == TDocumentFormat::text && c.text.empty()) {
      EXPECT_EQ(read.error, "");  // read as bytes, as any other file
    } else {
      EXPECT_EQ(read.error, c.error);
      EXPECT_EQ(text, c.text);
    }
    // The empty flag is compared where reading succeeded; after a reader's failure the error is
    // what counts.
    if (read.error.empty()) {
      EXPECT_EQ(read.empty, text.empty());
    }
  }
}

TEST(Document, ADocumentItsReaderCannotReadIsNamedWithTheReasonAndLeftOut) {
  RunContext context({{"isToshowWarning", "1"}});
  TempDir dir;
  // The first 30 bytes keep the signature at the front of the archive but lose the end record,
  // which stands last in a zip. The reason therefore says "cut short", unlike the one for a .docx
  // that holds plain words.
  dir.write("cut.docx", buildZip({{.name = "word/document.xml", .data = "<w:document/>"}}).substr(0, 30));
  dir.write("scan.pdf", "%PDF-1.4\n");
  TDocument cut("cut.docx", dir.str());
  TDocument scan("scan.pdf", dir.str());
  // A default reading names no PDF program, so the PDF is refused before its content matters and a
  // bare header line is enough of a file.
  TDocumentReading noPdfProgram;
  EXPECT_FALSE(cut.load(UINT64_MAX, noPdfProgram));
  EXPECT_FALSE(scan.load(UINT64_MAX, noPdfProgram));
  EXPECT_TRUE(cut.text().empty());
  EXPECT_EQ(context.entries(),
            (Entries{"3 warning_document_not_readable " + cut.fullPath() +
                         " (DOCX: cut short: the zip archive has no end record)",
                     "3 warning_document_not_readable " + scan.fullPath() +
                         " (PDF: no PDF-to-text program (pdftotext) was found; name one with pdfToText)"}));
}
