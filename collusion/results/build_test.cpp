// Tests of the results made from the run's records: the names, where each text is had again, the
// reports written, the ranking and the groups.
#include "results/build.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/paths.h"
#include "run_context.h"

namespace {

// Two documents of the study, one named by its student, and one archived with the text kept.
class BuildResults : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(files.addFiles(context.store), 2);
    files.document(1)->names().setStudent("Ann Lee");
    auto archived = std::make_unique<TDocument>("old.txt", "2024");
    archived->names().setArchived();
    files.addDocument(std::move(archived));
    comparison.pairs = {{0, 1, 10, 10, 2, 2000}, {0, 2, 10, 3, 3, 3000}, {1, 2, 10, 3, 3, 3000}};
    comparison.leftOutChunks = {"a b c"};
  }

  RunContext context{{"file1", "essays/a.txt"}, {"file2", "essays\\b.txt"}, {"htmlMinSimilarity", "0.25"},
                     {"groupMinSimilarity", "0.3"}, {"htmlMinPassageWords", "2"}};
  TFiles files;
  const std::vector<std::string> archivedTexts = {"", "", "text the archive kept"};
  TComparison comparison;
};

TEST_F(BuildResults, NameEachDocumentAndSayWhereItsTextIsHadAgain) {
  TSavedReports saved;
  saved.reportWritten = {1, 0, 1};
  const TResults results = buildResults(context.environment->config, files, archivedTexts, comparison, saved);
  ASSERT_EQ(results.documents.size(), 3u);
  EXPECT_EQ(results.documents[0].givenPath, "essays/a.txt");
  EXPECT_EQ(results.documents[0].displayName, "essays/a.txt");
  EXPECT_EQ(results.documents[0].filePath, joinPath("essays", "a.txt"));
  EXPECT_FALSE(results.documents[0].archived);
  EXPECT_EQ(results.documents[1].givenPath, "essays\\b.txt");
  EXPECT_EQ(results.documents[1].displayName, "Ann Lee");
  EXPECT_TRUE(results.documents[2].archived);
  EXPECT_EQ(results.documents[2].displayName, results.documents[2].givenPath + " (archived)");
  EXPECT_EQ(results.documents[2].filePath, "");
  EXPECT_EQ(results.documents[2].archivedText, "text the archive kept");
  EXPECT_EQ(results.pairs.data(), comparison.pairs.data());
  EXPECT_EQ(results.reported, (std::vector<char>{1, 0, 1}));
  EXPECT_EQ(results.order, (std::vector<size_t>{1, 2, 0}));
  EXPECT_EQ(results.leftOutChunks.size(), 1u);
  EXPECT_EQ(results.notes.pageMinimum, 2500);
  EXPECT_EQ(results.notes.groupMinimum, 3000);
  EXPECT_EQ(results.notes.minPassageWords, 2);
}

// The groups come with the class layout only; without a reports folder no report was written.
TEST_F(BuildResults, GroupOnlyInTheClassLayoutAndCountNoReportWithoutAReportsFolder) {
  const TResults results = buildResults(context.environment->config, files, archivedTexts, comparison, TSavedReports());
  ASSERT_TRUE(results.classLayout);
  ASSERT_EQ(results.groups.size(), 1u);
  EXPECT_EQ(results.groups[0].members, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(results.reported, (std::vector<char>{0, 0, 0}));

  RunContext plain({{"file1", "essays/a.txt"}});
  const TResults without = buildResults(plain.environment->config, files, archivedTexts, comparison, TSavedReports());
  EXPECT_FALSE(without.classLayout);
  EXPECT_TRUE(without.groups.empty());
}

}  // namespace
