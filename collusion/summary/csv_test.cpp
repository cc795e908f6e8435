// The summary's fields: a path a spreadsheet would evaluate as a formula is kept as text.
#include "summary/csv.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Compares csvField and csvRow with literal expected text: single fields from a table here, whole
// rows in the second test.
TEST(CsvFormulaGuard, PrefixesAQuoteMarkThenQuotesAsUsual) {
  // Both are std::string so that the case with a leading NUL keeps all its bytes.
  struct Case { std::string in; std::string want; };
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
    // All cases share one check, so this names the input that failed.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(csvField(c.in), c.want);
  }
}

TEST(CsvFormulaGuard, RowGuardsBothPathsAndLeavesTheNumbers) {
  // The indexes 0 and 1 do not appear in the row; the similarity 2899 is expected as 0.2899.
  EXPECT_EQ(csvRow({0, 1, 7, 8, 3, 2899}, "-a.txt", "@b.txt"), "'-a.txt,'@b.txt,7,8,3,0.2899\n");
  EXPECT_EQ(csvRow({0, 1, 0, 0, 0, 0}, "a.txt", "b.txt"), "a.txt,b.txt,0,0,0,0.0000\n");
}

}  // namespace
