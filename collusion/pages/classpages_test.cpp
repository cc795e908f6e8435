// Tests of the class layout's pages, written from results made by hand.
#include "pages/classpages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "pages/testing.h"
#include "results/figures.h"
#include "run_context.h"
#include "temp_dir.h"

namespace {

using pagestesting::classPairEntry;
using pagestesting::readAll;

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Documents written into a temporary folder, every pair's report written, the class layout's
// pages in folder.
class ClassPages : public testing::Test {
 protected:
  void study(const std::vector<std::string>& paths, std::vector<TPairResult> studyPairs, int32_t pageMinimum,
             int32_t groupMinimum, int minPassageWords) {
    pairs = std::move(studyPairs);
    results.classLayout = true;
    for (const std::string& path : paths) {
      results.documents.emplace_back();
      results.documents.back().givenPath = results.documents.back().displayName = path;
      results.documents.back().filePath = path;
    }
    results.pairs = pairs;
    results.reported.assign(pairs.size(), 1);
    results.order = rankedPairs(pairs);
    results.groups = findGroups(pairs, groupMinimum);
    results.notes = {pageMinimum, groupMinimum, minPassageWords};
    std::filesystem::create_directories(folder);
    settings.folder = folder;
    settings.normalise = pagestesting::fakeNormalise;
  }

  TempDir temp;
  const std::string folder = temp.file("html");
  std::vector<TPairResult> pairs;
  TResults results;
  TPageSettings settings;
};

// A text file that cannot be written is named, and the pairs that need it still get their marks.
TEST_F(ClassPages, AClassTextFileThatCannotBeWrittenIsNamed) {
  RunContext context({{"isToshowWarning", "1"}});
  std::filesystem::create_directories(folder + "/text-1.js");  // a folder is never replaced
  study({temp.write("b.txt", "Essay on rivers\n\nIn my view, ALONG THE NILE FARMERS MOVED GRAIN TO MARKETS\n"),
         temp.write("c.txt", "Caf\xE9 notes: nothing in common with the others at all.\r")},
        {{0, 1, 10, 10, 9, 9000}}, 500, 500, 2);
  const TPagesWritten written = writeClassPages(results, settings);
  EXPECT_FALSE(written.complete);
  EXPECT_EQ(written.pairsShown, 1u);
  EXPECT_EQ(context.entries(), (std::vector<std::string>{"3 warning_html_not_written " + joinPath(folder, "text-1.js")}));
  EXPECT_TRUE(std::filesystem::exists(folder + "/text-2.js"));
  EXPECT_NE(classPairEntry(folder, 1, 2), "");
  EXPECT_NE(readAll(folder + "/index.html").find("<a href=\"pair.html#1-2\">"), std::string::npos);
}

// Past a thousand pairs the index goes on over further pages, each linking the others, and a
// pair's page leads back to the index page that lists it.
TEST_F(ClassPages, TheClassIndexComesInPagesOfRows) {
  RunContext context({});
  std::vector<std::string> paths;
  for (int k = 0; k < 50; ++k) paths.push_back(temp.write("class/s" + std::to_string(k) + ".txt", "one two three four"));
  std::vector<TPairResult> many;
  for (int32_t i = 0; i < 50; ++i) {
    for (int32_t j = i + 1; j < 50; ++j) many.push_back({i, j, 2, 2, 1, 9999 - static_cast<int32_t>(many.size())});
  }
  study(paths, many, 5000, 9900, 1);
  const TPagesWritten written = writeClassPages(results, settings);
  ASSERT_TRUE(written.complete);
  EXPECT_EQ(written.indexPath, joinPath(folder, "index.html"));
  const std::string first = readAll(folder + "/index.html");
  const std::string second = readAll(folder + "/index-2.html");
  EXPECT_FALSE(std::filesystem::exists(folder + "/index-3.html"));
  EXPECT_EQ(countOf(first, "<tr><td class=\"n\">"), 1000u);
  EXPECT_EQ(countOf(second, "<tr><td class=\"n\">"), 225u);
  EXPECT_NE(second.find("<tr><td class=\"n\">1001</td>"), std::string::npos);
  EXPECT_NE(first.find("<a href=\"index-2.html\" rel=\"next\">"), std::string::npos);
  EXPECT_NE(second.find("<a href=\"index.html\" rel=\"prev\">"), std::string::npos);
  EXPECT_NE(first.find("Pairs 1&ndash;1000 of 1225"), std::string::npos);
  EXPECT_EQ(second.find("id=\"groups\""), std::string::npos);  // the groups open the first page only
  EXPECT_NE(first.find("<a href=\"pair.html#1-2\">"), std::string::npos);
  EXPECT_NE(classPairEntry(folder, 1, 2).find(",back:\"index.html\","), std::string::npos);
  // Rank 1001 is pair 1001 in pair order: documents 22 and 43 (1-based).
  size_t rank = 0;
  int last[2] = {0, 0};
  for (int32_t i = 0; i < 50 && last[0] == 0; ++i) {
    for (int32_t j = i + 1; j < 50 && last[0] == 0; ++j) {
      if (++rank == 1001) last[0] = i + 1, last[1] = j + 1;
    }
  }
  EXPECT_NE(classPairEntry(folder, last[0], last[1]).find(",back:\"index-2.html\","), std::string::npos);
}

}  // namespace
