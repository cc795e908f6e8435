// Tests of the CSV lines: fields quoted only where needed, a path a spreadsheet would evaluate as a
// formula kept as text, the class layout's columns.
#include "csv/csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/textwriter.h"
#include "results/figures.h"

using namespace std::string_literals;

namespace {

// Compares csvField and the row functions with exact expected text. Plain fields pass unchanged,
// special ones are quoted, and a formula start is guarded before quoting; the row tests then show
// these rules applied to paths and names while the numbers stay bare. One test writes a file
// instead, and only when an environment variable names a folder.
TEST(Csv, QuotesOnlyWhatNeedsIt) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"essays/a.txt", "essays/a.txt"},
      {"a,b.txt", "\"a,b.txt\""},
      {"say \"hi\".txt", "\"say \"\"hi\"\".txt\""},
      {"cr\rname", "\"cr\rname\""},
      {"lf\nname", "\"lf\nname\""},
      {"caf\xE9.txt", "caf\xE9.txt"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(csvField(c.in), c.want);
  }
}

TEST(Csv, RowQuotesAPathAndWritesTheFigures) {
  // The similarity 2899 counts ten-thousandths, hence 0.2899.
  EXPECT_EQ(csvRow({0, 2, 10, 10, 5, 2899}, "a,1", "b"), "\"a,1\",b,10,10,5,0.2899\n");
}

// For the browser checks: a CSV of awkward names that Python's csv module must read back exactly.
// Paths come from configuration lines, so they hold CR but never LF.
TEST(Csv, WritesAFixtureForPythonWhenAsked) {
  const char* keep = std::getenv("TX_READABLE_OUT");
  // An empty value skips as well, since the path would otherwise become /fields.csv at the root.
  if (keep == nullptr || *keep == '\0') GTEST_SKIP() << "only for the browser checks";
  TTextWriter writer;
  ASSERT_TRUE(writer.open(std::string(keep) + "/fields.csv"));
  writer.write(kCsvHeader);
  writer.write(csvRow({0, 1, 7, 8, 3, 2899}, "dir,1/a \"b\".txt", "caf\xE9\xFF/\r\rx.txt"));
  writer.write(csvRow({0, 2, 70000, 0, 0, 10000}, "\"", ",,\r"));
  ASSERT_TRUE(writer.close());
}

TEST(CsvFormulaGuard, PrefixesAQuoteMarkThenQuotesAsUsual) {
  struct Case { std::string in; std::string want; };
  // Guarding comes first: a leading CR gets the quote mark and, being a line break, double quotes
  // too, while a leading tab gets only the mark. The s suffix keeps the bytes after the NUL in the
  // test string.
  const Case cases[] = {
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"=1+2", "'=1+2"},
      {"+1.txt", "'+1.txt"},
      {"-notes.txt", "'-notes.txt"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tessay.txt", "'\tessay.txt"},
      {"\ressay.txt", "\"'\ressay.txt\""},
      {"=a,b", "\"'=a,b\""},
      {"=", "'="},
      // Only the first byte counts.
      {"essays/=a.txt", "essays/=a.txt"},
      {"a-b.txt", "a-b.txt"},
      {" =a.txt", " =a.txt"},
      {"'=a.txt", "'=a.txt"},
      {"\n=a", "\"\n=a\""},
      {"\0=a"s, "\0=a"s},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(csvField(c.in), c.want);
  }
}

TEST(CsvFormulaGuard, RowGuardsBothPathsAndLeavesTheNumbers) {
  EXPECT_EQ(csvRow({0, 1, 7, 8, 3, 2899}, "-a.txt", "@b.txt"), "'-a.txt,'@b.txt,7,8,3,0.2899\n");
  EXPECT_EQ(csvRow({0, 1, 0, 0, 0, 0}, "a.txt", "b.txt"), "a.txt,b.txt,0,0,0,0.0000\n");
}

TEST(CsvClassLayout, AddsNamesAndEachSideShareTruncated) {
  struct Case { int32_t common, chunks; int32_t want; };
  // Shares are cut, not rounded: 2 of 3 is 6666, and 1 of 20000, half a unit, is 0. A document
  // without chunks gives 0 instead of a division by zero.
  const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {0, 7, 0}, {1, 3, 3333}, {2, 3, 6666}, {3, 3, 10000}, {1, 20000, 0},
                        {1999, 2000, 9995}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.common) + "/" + std::to_string(c.chunks));
    EXPECT_EQ(containment(c.common, c.chunks), c.want);
  }
  EXPECT_EQ(csvClassRow({0, 1, 3, 9, 2, 2000}, "a/x.txt", "b/y.txt", "Lee, Ann", "=Bob"),
            "a/x.txt,b/y.txt,3,9,2,0.2000,\"Lee, Ann\",'=Bob,0.6666,0.2222\n");
  EXPECT_EQ(csvClassRow({0, 1, 0, 4, 0, 0}, "a", "b", "a", "b"), "a,b,0,4,0,0.0000,a,b,0.0000,0.0000\n");
  // The class header must begin with the plain columns, because csvClassRow extends csvRow's line.
  EXPECT_EQ(std::string(kCsvClassHeader).rfind("document1,document2,chunks1,chunks2,common,similarity,", 0), 0u);
}

}  // namespace
