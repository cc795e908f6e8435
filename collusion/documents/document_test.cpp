// One document: its path, loading with warnings, and its vocabulary file name.
#include "documents/document.h"

#include <gtest/gtest.h>

#include "base/memory.h"
#include "base/paths.h"
#include "run_context.h"
#include "temp_dir.h"

using Entries = std::vector<std::string>;

TEST(Document, JoinsItsFullPathAndIgnoresEmptySetters) {
  TDocument document("a.txt", "C:/input");
  EXPECT_EQ(document.fullPath(), std::string("C:/input") + kPathSeparator + "a.txt");
  document.setFileName("");
  document.setDirectory("");
  document.setText("first");
  document.setText("");
  EXPECT_EQ(document.fileName(), "a.txt");
  EXPECT_EQ(document.directory(), "C:/input");
  EXPECT_EQ(document.text(), "first");
  EXPECT_EQ(document.chunkCount(), 0);
}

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
  EXPECT_EQ(context.entries(), (Entries{"3 warning_empty_File " + empty.fullPath(),
                                        "3 warning_file_not_found " + missing.fullPath(),
                                        "3 warning_file_not_found " + folder.fullPath()}));
}

TEST(Document, LoadWarnsOnlyWhenWarningsAreOn) {
  RunContext context({});
  TDocument missing("missing.txt", "no-such-dir");
  EXPECT_FALSE(missing.load());
  EXPECT_TRUE(context.entries().empty());
}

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
    document.addChunk("a b");
    EXPECT_TRUE(document.saveVocabulary(dir.str()));
    EXPECT_EQ(readBytes(dir.file(c.written)), "1\r\na b");
  }
  TDocument document("a.txt", "in");
  EXPECT_FALSE(document.saveVocabulary(""));
  EXPECT_FALSE(document.saveVocabulary("no-such-dir"));
}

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
  setAvailableMemoryForTesting(100 * kBytesPerDocumentByte);
  TDocument small("small.txt", dir.str());
  TDocument large("large.txt", dir.str());
  const bool smallLoaded = small.load();
  const bool largeLoaded = large.load();
  setAvailableMemoryForTesting(0);
  EXPECT_TRUE(smallLoaded);
  EXPECT_FALSE(largeLoaded);
  EXPECT_TRUE(large.text().empty());
  EXPECT_EQ(context.entries(), (Entries{"3 warning_file_too_large " + large.fullPath()}));
}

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
    TDocument document(c.file, "in");
    document.setDisplayName(c.display);
    EXPECT_EQ(document.outputName(), c.want);
  }
}
