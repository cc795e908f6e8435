// Tests of the groups as CSV, made from the results alone.
#include "csv/groupscsv.h"

#include <gtest/gtest.h>

namespace {

// A pair of a given similarity sharing something.
TPairResult similarPair(int32_t first, int32_t second, int32_t similarity) {
  return {first, second, 100, 100, similarity > 0 ? 10 : 0, similarity};
}

TEST(Groups, CsvListsEachMemberWithItsMostSimilarPartnerQuoted) {
  const std::vector<TPairResult> pairs = {similarPair(0, 1, 6000), similarPair(1, 2, 8000), similarPair(0, 2, 6000), similarPair(3, 4, 9000)};
  const std::vector<std::string> paths = {"a,1.txt", "b.txt", "=c.txt", "d \"e\".txt", "f.txt"};
  const std::vector<std::string> names = {"Ann, A", "Bob", "Cy", "Di", "Ed"};
  TResults results;
  results.classLayout = true;
  for (size_t d = 0; d < paths.size(); ++d) {
    results.documents.emplace_back();
    results.documents.back().givenPath = paths[d];
    results.documents.back().displayName = names[d];
  }
  results.pairs = pairs;
  results.groups = findGroups(pairs, 5000);
  // Document 0's two partners are equally similar: the first pair in pair order names it.
  EXPECT_EQ(groupsCsv(results),
            "group,document,name,partner,similarity\n"
            "1,\"d \"\"e\"\".txt\",Di,f.txt,0.9000\n"
            "1,f.txt,Ed,\"d \"\"e\"\".txt\",0.9000\n"
            "2,\"a,1.txt\",\"Ann, A\",b.txt,0.6000\n"
            "2,b.txt,Bob,'=c.txt,0.8000\n"
            "2,'=c.txt,Cy,b.txt,0.8000\n");
  results.groups.clear();
  EXPECT_EQ(groupsCsv(results), "group,document,name,partner,similarity\n");
}

}  // namespace
