// One pair report: the record it is filled from, its number format and its file.
#include "reports/report.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "base/paths.h"
#include "run_context.h"
#include "temp_dir.h"

// Checks a pair report from its record to the bytes on disk. The number format is compared with
// fixed strings and with snprintf, then tried under another locale. The report tests fill a
// TReportGrams from a TKeyValueFile, read the fields back, and save into a temporary directory to
// compare the whole file.
TEST(FormatSimilarity, IsPrintfSixPointFourG) {
  struct Case { double value; const char* want; };
  const Case cases[] = {
      {0.5, "   0.5"}, {0.1234, "0.1234"}, {1.0, "     1"}, {0.0, "     0"},
      {0.0005, "0.0005"}, {0.1111, "0.1111"}, {0.9999, "0.9999"}, {0.00005, " 5e-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatSimilarity(c.value), c.want);
  }
  // Every value a report can hold, against the C library in the "C" locale.
  for (int steps = 0; steps <= 10000; ++steps) {
    // The same division as in fill, so these are the very doubles that records from 0 to 10000
    // give.
    const double value = static_cast<double>(steps) / 10000;
    char want[32];
    std::snprintf(want, sizeof want, "%6.4g", value);
    // Stops at the first mismatch, which would otherwise be repeated for up to 10001 values.
    ASSERT_EQ(formatSimilarity(value), want) << steps;
  }
}

TEST(FormatSimilarity, IgnoresTheProcessLocale) {
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // The second name is tried when the first is unknown. If both fail, the locale stays as it was
  // and the check still runs.
  if (german == nullptr) german = std::setlocale(LC_NUMERIC, "German");
  EXPECT_EQ(formatSimilarity(0.25), "  0.25");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(Report, FillReadsTheRecordLikeAtoi) {
  struct Case { const char* similarity; const char* count; double wantSimilarity; int32_t wantCount; };
  const Case cases[] = {
      {"1111", "120", 0.1111, 120}, {"10000", "12abc", 1.0, 12}, {"5", "abc", 0.0005, 0},
      {nullptr, nullptr, 0.0, 0},
  };
  for (const Case& c : cases) {
    TKeyValueFile record;
    record.setValue("file1Name", "a.txt");
    // A null leaves the key out of the record, which is how the last case covers missing values.
    if (c.similarity) record.setValue("similarity", c.similarity);
    if (c.count) record.setValue("chunksInDoc1", c.count);
    TReportGrams report;
    report.fill(record);
    EXPECT_EQ(report.file1Name(), "a.txt");
    EXPECT_EQ(report.file2Name(), "");
    EXPECT_DOUBLE_EQ(report.similarity(), c.wantSimilarity);
    EXPECT_EQ(report.chunksInDoc1(), c.wantCount);
  }
}

TEST(Report, SaveWritesSixLinesNamedAfterBothDocuments) {
  TKeyValueFile record;
  record.setValue("file1Name", "x.y.txt");
  record.setValue("file2Name", "b c.txt");
  record.setValue("chunksInDoc1", "120");
  record.setValue("chunksInDoc2", "80");
  record.setValue("commonChunks", "20");
  record.setValue("similarity", "1111");
  TReportGrams report;
  report.fill(record);
  RunContext context({});
  TempDir dir;
  // The older file is longer than the new report, so any of its bytes left behind would show in
  // the comparison.
  const std::string path = dir.write("x.y.txt.b c.txt", "an older report that is longer than the new one");
  ASSERT_TRUE(report.save(dir.str()));
  // formatReport joins the lines with "\n" alone, while the file is expected to hold "\r\n", with
  // nothing after the last line.
  EXPECT_EQ(readBytes(path),
            "file1: x.y.txt\r\nfile2: b c.txt\r\nchunksInDoc1: 120\r\nchunksInDoc2: 80\r\n"
            "commonChunks: 20\r\nsimilarity: 0.1111");
  EXPECT_FALSE(report.save(""));
  EXPECT_FALSE(report.save(dir.file("missing")));
#ifndef _WIN32
  // A directory that already ends in a separator gets a second one, which the system accepts.
  EXPECT_TRUE(report.save(dir.str() + "/"));
#endif
}
