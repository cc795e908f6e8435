// The report set: saving each report and then its shared-chunk vocabulary.
#include "reports/reports.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/textfile.h"
#include "run_context.h"
#include "temp_dir.h"

using Entries = std::vector<std::string>;

namespace {

void addReport(TReports& reports, const std::string& file1, const std::string& file2, const char* chunk) {
  TKeyValueFile record;
  record.setValue("file1Name", file1);
  record.setValue("file2Name", file2);
  record.setValue("similarity", "10000");
  auto vocabulary = std::make_unique<TVocabulary>();
  vocabulary->addChunk(chunk);
  ASSERT_TRUE(reports.add(record, vocabulary));
  EXPECT_EQ(vocabulary, nullptr);  // taken over
}

}  // namespace

TEST(Reports, AddRefusesAnEmptyRecordAndLeavesTheVocabularyWithTheCaller) {
  TReports reports;
  TKeyValueFile empty;
  auto vocabulary = std::make_unique<TVocabulary>();
  EXPECT_FALSE(reports.add(empty, vocabulary));
  EXPECT_NE(vocabulary, nullptr);
  EXPECT_EQ(reports.count(), 0);
  EXPECT_EQ(reports.report(0), nullptr);
}

TEST(Reports, SaveAllWritesEachReportThenItsPairVocabulary) {
  TempDir out;
  const std::string reportsDir = out.file("reports");
  const std::string vocabularies = out.file("voc");
  out.write("reports/.keep", "");
  out.write("voc/.keep", "");
  RunContext context({{"isToshowWarning", "1"}, {"dirReports", reportsDir.c_str()}, {"dirVocabularies", vocabularies.c_str()}});
  TReports reports;
  addReport(reports, "a.txt", "b.txt", "ab");
  addReport(reports, "readme", "x.y.txt", "rx");
  addReport(reports, "bad/name", "c.txt", "lost");  // its report file cannot be created
  addReport(reports, "a.doc", "b.txt", "ab again");  // the same stems as the first pair
  reports.configure(context.environment->config);
  EXPECT_EQ(reports.saveAll(), 3);
  EXPECT_TRUE(pathExists(joinPath(reportsDir, "a.txt.b.txt")));
  EXPECT_EQ(readBytes(joinPath(vocabularies, "a-b.voc")), "1\r\nab");
  EXPECT_EQ(readBytes(joinPath(vocabularies, "readme-x.y.voc")), "1\r\nrx");
  EXPECT_FALSE(pathExists(joinPath(vocabularies, "bad/name-c.voc")));
  EXPECT_EQ(readBytes(joinPath(vocabularies, "a-b~2.voc")), "1\r\nab again");
  EXPECT_EQ(context.entries(), (Entries{"3 warning_report_not_saved bad/namec.txt",
                                        "3 warning_output_renamed " + joinPath(vocabularies, "a-b~2.voc")}));
}

TEST(Reports, SaveAllNeedsAReportsDirectory) {
  TReports reports;
  addReport(reports, "a.txt", "b.txt", "ab");
  RunContext context({{"isToshowWarning", "1"}});
  reports.configure(context.environment->config);
  EXPECT_EQ(reports.saveAll(), -1);
  EXPECT_TRUE(context.entries().empty());

  TempDir out;
  RunContext quiet({{"dirReports", out.file("missing").c_str()}, {"dirVocabularies", out.str().c_str()}});
  reports.configure(quiet.environment->config);
  EXPECT_EQ(reports.saveAll(), 0);
  EXPECT_TRUE(quiet.entries().empty());
  EXPECT_FALSE(pathExists(out.file("a-b.voc")));

  TReports none;
  RunContext empty({{"dirReports", out.str().c_str()}});
  none.configure(empty.environment->config);
  EXPECT_EQ(none.saveAll(), 0);
}
