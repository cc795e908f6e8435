// Tests of the documents as the pages show them: read again by the run's rule, cut, prepared once.
#include "pages/shown.h"

#include <gtest/gtest.h>

#include <map>

#include "pages/testing.h"
#include "temp_dir.h"
#include "zip_builder.h"

namespace {

using pagestesting::fakeNormalise;

// Checks the loading and caching of shown documents against real files in a temporary folder and
// against archived text. One test walks a page sequence through TShownDocuments and counts
// preparations under two budgets; the others call loadShown directly, once per table row, and
// compare flags and bytes. fileDocument builds the minimal result entry those file-based tests
// need, with a single path serving as name and location.
TResultDocument fileDocument(const std::string& path) {
  TResultDocument document;
  document.givenPath = document.displayName = document.filePath = path;
  return document;
}

// Each document is prepared once while the budget holds them all; past it, documents are
// prepared again as needed, and read the same.
TEST(ShownDocuments, ArePreparedOnceWithinTheBudget) {
  TempDir temp;
  const std::vector<TResultDocument> documents = {
      fileDocument(temp.write("a.txt", "Rivers carried goods long before roads did.\r\n")),
      fileDocument(temp.write("b.txt", "In my view, ALONG THE NILE FARMERS MOVED GRAIN\n")),
      fileDocument(temp.write("c.txt", "Caf\xE9 notes: nothing in common with the others at all.\r")),
  };
  const TDocumentReading reading;
  // Document 0 is on pages 0, 1 and 3, document 1 on 0, 2 and 3, document 2 on 1 and 2, so each is
  // needed again after its first use.
  const std::vector<std::pair<int32_t, int32_t>> pages = {{0, 1}, {0, 2}, {1, 2}, {0, 1}};
  struct Case { size_t budget; size_t prepared; };
  // The large budget holds all three documents, so each is prepared once. With 0, nothing stays
  // between calls, and four pages of two documents make 8 preparations.
  const Case cases[] = {{size_t{1} << 30, 3}, {0, 8}};
  // Declared outside the loop, so that the second budget's texts are also compared with those read
  // under the first.
  std::map<int32_t, std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    TShownDocuments shownDocuments(documents, reading, fakeNormalise, 3, nullptr, pages, c.budget);
    for (size_t page = 0; page < pages.size(); ++page) {
      for (const int32_t document : {pages[page].first, pages[page].second}) {
        const std::shared_ptr<const TShownDocument> shown = shownDocuments.get(document, page);
        EXPECT_TRUE(shown->readable);
        const auto [first, added] = seen.emplace(document, shown->bytes);
        if (!added) {
          EXPECT_EQ(shown->bytes, first->second);
        }
        EXPECT_FALSE(shown->match.words.empty());
        EXPECT_EQ(shown->match.chunkSize, 3u);
      }
    }
    EXPECT_EQ(shownDocuments.preparedCount(), c.prepared);
  }
}

}  // namespace

TEST(ShownDocument, ShowsTheTextTheRunComparedWhateverTheFormatOrEncoding) {
  TempDir dir;
  const std::string docx = buildZip({{.name = "word/document.xml",
                                      .data = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                              "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Caf\xC3\xA9 "
                                              "words</w:t></w:r></w:p></w:body></w:document>"}});
  TDocumentReading bytes;
  TDocumentReading automatic;
  automatic.encoding = TTextEncoding::automatic;
  struct Case {
    const char* name;
    std::string content;
    const TDocumentReading* reading;
    bool readable;
    std::string shown;
    bool utf8;
  };
  // The same bytes in essay.txt give two results. Read as bytes, the CR goes but the lone E9
  // stays, which is not valid UTF-8; read with automatic encoding, it becomes C3 A9 and the text
  // ends in a line feed. The last row keeps only 40 bytes of the archive, losing the directory a
  // zip has at its end, so it must come out unreadable.
  const Case cases[] = {
      {"essay.docx", docx, &bytes, true, "Caf\xC3\xA9 words\n", true},
      {"essay.txt", "caf\xE9\r\nend", &bytes, true, "caf\xE9\nend", false},  // as before: the bytes
      {"essay.txt", "caf\xE9\r\nend", &automatic, true, "caf\xC3\xA9\nend\n", true},
      {"cut.docx", docx.substr(0, 40), &bytes, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TResultDocument document = fileDocument(dir.write(c.name, c.content));
    TShownDocument shown;
    loadShown(document, *c.reading, fakeNormalise, 2, nullptr, shown);
    EXPECT_EQ(shown.readable, c.readable);
    // An unreadable document returns from loadShown before its text is prepared, so there is
    // nothing more to compare.
    if (!c.readable) continue;
    EXPECT_EQ(shown.bytes, c.shown);
    EXPECT_EQ(shown.utf8, c.utf8);
    EXPECT_TRUE(shown.whole);
    EXPECT_FALSE(shown.match.words.empty());
  }
}

// An archived document has no file to read: the archive's text is shown as it is, and without one
// the page says the document could not be read again.
TEST(ShownDocument, AnArchivedOneShowsTheTextTheArchiveKept) {
  const std::string kept = "Caf\xC3\xA9 words kept\r\nby the archive";
  struct Case { std::string_view text; bool readable; };
  const Case cases[] = {{kept, true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readable);
    TResultDocument document;
    document.archived = true;
    // This path must not matter: if loadShown went to the file, the first case could not be
    // readable.
    document.filePath = "no/such/file.txt";
    document.archivedText = c.text;
    TShownDocument shown;
    loadShown(document, TDocumentReading(), fakeNormalise, 2, nullptr, shown);
    EXPECT_EQ(shown.readable, c.readable);
    if (!c.readable) continue;
    // Equal to the last byte, CR included: archived text skips the file reading that drops CRs.
    EXPECT_EQ(shown.bytes, kept);
    EXPECT_EQ(shown.fileSize, kept.size());
    EXPECT_TRUE(shown.utf8);
    // Either the two-byte é or the CR would be enough to make this false.
    EXPECT_FALSE(shown.sameUnits);
  }
}
