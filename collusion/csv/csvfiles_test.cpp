// Tests of the CSV files written from the results: the rows each layout lists, in rank order,
// with CR LF line ends, and the warning when a file cannot be written.
#include "csv/csvfiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "run_context.h"
#include "temp_dir.h"

namespace {

// Writes the CSV files from a small hand-made result set into a temporary folder and compares them
// byte for byte. Warnings are switched on in each run context, so an empty entry list shows that
// nothing was reported, and a failed write appears as an entry naming the path.
std::string fileBytes(const std::string& path) {
  // Binary mode keeps CR LF as written; a text-mode read would turn it into LF on Windows.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TResultDocument named(const std::string& givenPath, const std::string& displayName, bool archived = false) {
  TResultDocument document;
  document.givenPath = givenPath;
  document.displayName = displayName;
  document.archived = archived;
  return document;
}

// Three documents, the third archived; the middle pair lost its report.
struct SmallResults {
  std::vector<TPairResult> pairs = {{0, 1, 40, 30, 12, 2105}, {0, 2, 40, 12, 6, 5000}, {1, 2, 30, 12, 1, 100}};
  TResults results;

  explicit SmallResults(bool classLayout) {
    results.classLayout = classLayout;
    results.documents = {named("in/a.txt", "Ann, A"), named("=b.txt", "=b.txt"),
                         named("old/c.txt", "old/c.txt (archived)", true)};
    results.pairs = pairs;
    // The flags follow pair order, so the pair with 5000, first in rank, is left out of the
    // summary.
    results.reported = {1, 0, 1};
    results.order = {1, 0, 2};
  }
};

TEST(CsvFiles, TheSummaryListsThePairsWithAReportRankedInEitherLayout) {
  struct Case { bool classLayout; std::string want; };
  // In the class layout's first row, 12 common chunks of 40 and 30 give 0.3000 and 0.4000; in the
  // second, 1 of 30 and of 12 is cut to 0.0333 and 0.0833.
  const Case cases[] = {
      {false,
       "document1,document2,chunks1,chunks2,common,similarity\r\n"
       "in/a.txt,'=b.txt,40,30,12,0.2105\r\n"
       "'=b.txt,old/c.txt,30,12,1,0.0100\r\n"},
      {true,
       "document1,document2,chunks1,chunks2,common,similarity,name1,name2,containment1,containment2\r\n"
       "in/a.txt,'=b.txt,40,30,12,0.2105,\"Ann, A\",'=b.txt,0.3000,0.4000\r\n"
       "'=b.txt,old/c.txt,30,12,1,0.0100,'=b.txt,old/c.txt (archived),0.0333,0.0833\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classLayout);
    TempDir temp;
    RunContext context({{"isToshowWarning", "1"}});
    const SmallResults small(c.classLayout);
    ASSERT_TRUE(writeSummaryCsv(temp.file("summary.csv"), small.results));
    EXPECT_EQ(fileBytes(temp.file("summary.csv")), c.want);
    EXPECT_TRUE(context.entries().empty());
  }
}

TEST(CsvFiles, AFileThatCannotBeWrittenIsNamedInAWarning) {
  TempDir temp;
  RunContext context({{"isToshowWarning", "1"}});
  SmallResults small(true);
  // At 2000 the pairs with 2105 and 5000 join all three documents into one group through document
  // 0; the pair with 100 is below the limit.
  small.results.groups = findGroups(small.pairs, 2000);
  // The folder none is not created, so opening either file fails.
  const std::string summary = temp.file("none/summary.csv");
  const std::string groups = temp.file("none/groups.csv");
  EXPECT_FALSE(writeSummaryCsv(summary, small.results));
  EXPECT_FALSE(writeGroupsCsv(groups, small.results));
  EXPECT_EQ(context.entries(), (std::vector<std::string>{"3 warning_summary_not_written " + summary,
                                                         "3 warning_groups_not_written " + groups}));
  // The pair with 5000 appears here although its report is missing: groupsCsv does not look at
  // reported.
  ASSERT_TRUE(writeGroupsCsv(temp.file("groups.csv"), small.results));
  EXPECT_EQ(fileBytes(temp.file("groups.csv")),
            "group,document,name,partner,similarity\r\n"
            "1,in/a.txt,\"Ann, A\",old/c.txt,0.5000\r\n"
            "1,'=b.txt,'=b.txt,in/a.txt,0.2105\r\n"
            "1,old/c.txt,old/c.txt (archived),in/a.txt,0.5000\r\n");
}

}  // namespace
