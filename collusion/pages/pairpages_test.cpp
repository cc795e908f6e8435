// Tests of the page-per-pair layout, written from results made by hand.
#include "pages/pairpages.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/paths.h"
#include "pages/html.h"
#include "pages/testing.h"
#include "run_context.h"
#include "temp_dir.h"

namespace {

using pagestesting::readAll;

// Documents written into a temporary folder, every pair's report written, pages in "html".
class PairPages : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(temp.file("html")); }

  // results of the documents at paths and pairs, named by their paths.
  void study(const std::vector<std::string>& paths, std::vector<TPairResult> studyPairs) {
    pairs = std::move(studyPairs);
    for (const std::string& path : paths) {
      results.documents.emplace_back();
      results.documents.back().givenPath = results.documents.back().displayName = path;
      results.documents.back().filePath = path;
    }
    results.pairs = pairs;
    results.reported.assign(pairs.size(), 1);
    for (size_t i = 0; i < pairs.size(); ++i) results.order.push_back(i);
    settings.folder = temp.file("html");
    settings.normalise = pagestesting::fakeNormalise;
  }

  TempDir temp;
  RunContext context{{"isToshowWarning", "1"}};
  std::vector<TPairResult> pairs;
  TResults results;
  TPageSettings settings;
};

// A right-to-left override in one name must not turn the other name around in the heading.
TEST_F(PairPages, NamesInThePageHeadingAreIsolated) {
  const std::string reversed = temp.write("\xE2\x80\xAE" "evil.txt", "one two three four five");
  const std::string plain = temp.write("plain.txt", "one two three four five");
  study({reversed, plain}, {{0, 1, 3, 3, 3, 10000}});
  const TPagesWritten written = writePairPages(results, settings);
  EXPECT_TRUE(written.complete);
  EXPECT_EQ(written.pairsShown, 1u);
  EXPECT_EQ(written.indexPath, joinPath(temp.file("html"), "index.html"));
  const std::string page = readAll(temp.file("html/pair-1-2.html"));
  EXPECT_NE(page.find("<h1><bdi>" + htmlName(reversed) + "</bdi> and <bdi>" + htmlName(plain) + "</bdi></h1>"),
            std::string::npos);
  EXPECT_NE(page.find("<h2><bdi>" + htmlName(plain) + "</bdi></h2>"), std::string::npos);
}

// A page shows at most the first 2 MB of a document: cut after white space, and where there is
// none, between two characters, so that a UTF-8 document still reads as UTF-8.
TEST_F(PairPages, ALargeDocumentIsCutBetweenCharacters) {
  std::string long1;
  for (int i = 0; i < 800000; ++i) long1 += "\xC3\xA9";  // 1.6 MB, no blank
  long1 = "x" + long1 + long1;                     // an odd offset: a cut at 2 MB splits a character
  study({temp.write("long1.txt", long1), temp.write("long2.txt", long1)}, {{0, 1, 1, 1, 1, 10000}});
  EXPECT_TRUE(writePairPages(results, settings).complete);
  const std::string page = readAll(temp.file("html/pair-1-2.html"));
  EXPECT_EQ(page.find("Not UTF-8"), std::string::npos);
  EXPECT_NE(page.find("are shown and searched for shared passages"), std::string::npos);
  EXPECT_TRUE(isValidUtf8(page));
}

#ifndef _WIN32
// A document replaced by a FIFO after the run read it: the page says it could not be read again
// instead of waiting for a writer.
TEST_F(PairPages, ADocumentSwappedForAFifoIsNotWaitedOn) {
  study({temp.write("b.txt", "one two three"), temp.file("c.txt")}, {{0, 1, 10, 10, 5, 3333}});
  ASSERT_EQ(mkfifo(temp.file("c.txt").c_str(), 0600), 0);
  EXPECT_TRUE(writePairPages(results, settings).complete);
  EXPECT_NE(readAll(temp.file("html/pair-1-2.html")).find("could not be read again"), std::string::npos);
}
#endif

// Without the folder nothing is written: the first page lost says so once, the index is not tried
// under another name.
TEST_F(PairPages, AMissingFolderIsNamedOnce) {
  study({temp.write("a.txt", "one two three"), temp.write("b.txt", "one two three"),
         temp.write("c.txt", "one two three")},
        {{0, 1, 1, 1, 1, 10000}, {0, 2, 1, 1, 1, 10000}, {1, 2, 1, 1, 1, 10000}});
  settings.folder = temp.file("none");
  const TPagesWritten written = writePairPages(results, settings);
  EXPECT_FALSE(written.complete);
  EXPECT_EQ(written.pairsShown, 0u);
  EXPECT_EQ(written.indexPath, "");
  EXPECT_EQ(context.entries(),
            (std::vector<std::string>{"3 warning_html_not_written " + joinPath(temp.file("none"), "pair-1-2.html")}));
}

}  // namespace
