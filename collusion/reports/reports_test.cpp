// Writing the kept pairs: each report file, then its pair vocabulary file.
#include "reports/reports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/fileio.h"
#include "base/paths.h"
#include "base/filestatus.h"
#include "numbered_files.h"
#include "run_context.h"
#include "temp_dir.h"
#include "numbered.h"

using Entries = std::vector<std::string>;

namespace {

TPairResult pairOf(int32_t first, int32_t second) { return TPairResult{first, second, 1, 1, 1, 10000}; }

}  // namespace

TEST(Reports, SaveAllWritesEachReportThenItsPairVocabulary) {
  TempDir out;
  const std::string reportsDir = out.file("reports");
  const std::string vocabularies = out.file("voc");
  out.write("reports/.keep", "");
  out.write("voc/.keep", "");
  RunContext context({{"isToshowWarning", "1"}, {"dirReports", reportsDir.c_str()}, {"dirVocabularies", vocabularies.c_str()}});
  NumberedFiles set;
  set.add("a.txt", {"ab"});
  set.add("b.txt", {"ab", "ab again"});
  set.add("readme", {"rx"});
  set.add("x.y.txt", {"rx"});
  set.add("bad/name", {"lost"});  // its report file cannot be created
  set.add("c.txt", {"lost"});
  set.add("a.doc", {"ab again"});  // the same stems as the first pair
  TComparison comparison;
  comparison.pairs = {pairOf(0, 1), pairOf(2, 3), pairOf(4, 5), pairOf(6, 1)};
  TReports reports;
  reports.configure(context.environment->config);
  const TSavedReports saved = reports.saveAll(set.numbered(), set.sets, comparison);
  EXPECT_EQ(saved.written, 3);
  EXPECT_EQ(saved.reportWritten, (std::vector<char>{1, 1, 0, 1}));
  EXPECT_EQ(readBytes(joinPath(reportsDir, "a.txt.b.txt")),
            "file1: a.txt\r\nfile2: b.txt\r\nchunksInDoc1: 1\r\nchunksInDoc2: 1\r\ncommonChunks: 1\r\n"
            "similarity:      1");
  EXPECT_EQ(readBytes(joinPath(vocabularies, "a-b.voc")), "1\r\nab");
  EXPECT_EQ(readBytes(joinPath(vocabularies, "readme-x.y.voc")), "1\r\nrx");
  EXPECT_FALSE(pathExists(joinPath(vocabularies, "bad/name-c.voc")));
  EXPECT_EQ(readBytes(joinPath(vocabularies, "a-b~2.voc")), "1\r\nab again");
  EXPECT_EQ(context.entries(), (Entries{"3 warning_report_not_saved bad/namec.txt",
                                        "3 warning_output_renamed " + joinPath(vocabularies, "a-b~2.voc")}));
}

// Over an earlier run's outputs, the pair vocabulary of a pair whose report could not be written
// would pass for this run's: it is named among the lost outputs, a missing one is not.
TEST(Reports, AStalePairVocabularyOfALostReportIsNamed) {
  TempDir out;
  const std::string reportsDir = out.file("reports");
  const std::string vocabularies = out.file("voc");
  out.write("reports/x.txt.y.txt/.keep", "");  // a folder where the report would go
  out.write("reports/p.txt.q.txt/.keep", "");
  out.write("voc/x-y.voc", "1\r\nearlier run");
  RunContext context({{"dirReports", reportsDir.c_str()}, {"dirVocabularies", vocabularies.c_str()}});
  NumberedFiles set;
  set.add("x.txt", {"s"});
  set.add("y.txt", {"s"});
  set.add("p.txt", {"s"});
  set.add("q.txt", {"s"});
  TComparison comparison;
  comparison.pairs = {pairOf(0, 1), pairOf(2, 3)};
  TReports reports;
  reports.configure(context.environment->config);
  TOutputFailures failures;
  const TScopedOutputFailures recording(failures);
  const TSavedReports saved = reports.saveAll(set.numbered(), set.sets, comparison);
  EXPECT_EQ(saved.written, 0);
  EXPECT_EQ(readBytes(joinPath(vocabularies, "x-y.voc")), "1\r\nearlier run");
  const std::vector<std::string> lost = failures.paths();
  EXPECT_NE(std::find(lost.begin(), lost.end(), joinPath(vocabularies, "x-y.voc")), lost.end());
  EXPECT_EQ(std::find(lost.begin(), lost.end(), joinPath(vocabularies, "p-q.voc")), lost.end());
}

TEST(Reports, SaveAllNeedsAReportsDirectory) {
  NumberedFiles set;
  set.add("a.txt", {"ab"});
  set.add("b.txt", {"ab"});
  const TFiles& files = set.numbered();
  TComparison comparison;
  comparison.pairs = {pairOf(0, 1)};
  TReports reports;
  RunContext context({{"isToshowWarning", "1"}});
  reports.configure(context.environment->config);
  EXPECT_EQ(reports.saveAll(files, set.sets, comparison).written, -1);
  EXPECT_TRUE(context.entries().empty());

  TempDir out;
  RunContext quiet({{"dirReports", out.file("missing").c_str()}, {"dirVocabularies", out.str().c_str()}});
  reports.configure(quiet.environment->config);
  EXPECT_EQ(reports.saveAll(files, set.sets, comparison).written, 0);
  EXPECT_TRUE(quiet.entries().empty());
  EXPECT_FALSE(pathExists(out.file("a-b.voc")));

  RunContext empty({{"dirReports", out.str().c_str()}});
  reports.configure(empty.environment->config);
  EXPECT_EQ(reports.saveAll(files, set.sets, TComparison{}).written, 0);
}

// Past one batch of pairs, the reports and vocabularies of separate folders are written by
// writers that take from each other's share; what they write must be what one writer writes in a
// shared folder, names claimed across batches included.
TEST(Reports, WritersInSeparateFoldersWriteWhatOneWriterWrites) {
  NumberedFiles set;
  for (int i = 0; i < 48; ++i) {
    // Stems repeat ("s3.txt" and "s3.doc"), so that pair vocabulary names are renamed; the last
    // two share a chunk too long for a vocabulary formatted ahead.
    const std::string name = numbered("s", i / 2) + (i % 2 == 0 ? ".txt" : ".doc");
    set.add(name, {"all", numbered("c", i % 5), numbered("d", i % 7), i >= 46 ? std::string(5000, 'x') : "e"});
  }
  const TFiles& files = set.numbered();
  TComparison comparison;
  for (int32_t first = 0; first < files.size(); ++first) {
    for (int32_t second = first + 1; second < files.size(); ++second) comparison.pairs.push_back(pairOf(first, second));
  }
  ASSERT_GT(comparison.pairs.size(), 1024u);
  TempDir out;
  out.write("apart/reports/.keep", "");
  out.write("apart/voc/.keep", "");
  out.write("shared/.keep", "");
  const auto save = [&](const std::string& reportsDir, const std::string& vocabularies, const char* threads) {
    RunContext context({{"isToshowWarning", "1"}, {"threads", threads}, {"dirReports", reportsDir.c_str()},
                        {"dirVocabularies", vocabularies.c_str()}});
    TReports reports;
    reports.configure(context.environment->config);
    const TSavedReports saved = reports.saveAll(files, set.sets, comparison);
    EXPECT_EQ(saved.written, static_cast<int>(comparison.pairs.size()));
    EXPECT_EQ(saved.reportWritten, std::vector<char>(comparison.pairs.size(), 1));
    return context.entries();
  };
  const Entries apart = save(out.file("apart/reports"), out.file("apart/voc"), "3");
  const Entries shared = save(out.file("shared"), out.file("shared"), "1");
  ASSERT_EQ(apart.size(), shared.size());
  for (size_t i = 0; i < apart.size(); ++i) {
    // The same names in another folder.
    EXPECT_EQ(apart[i].substr(apart[i].rfind(kPathSeparator)), shared[i].substr(shared[i].rfind(kPathSeparator)));
  }
  size_t compared = 0;
  for (const char* folder : {"apart/reports", "apart/voc"}) {
    for (const auto& entry : std::filesystem::directory_iterator(out.file(folder))) {
      const std::string name = entry.path().filename().string();
      if (name == ".keep") continue;
      EXPECT_EQ(readBytes(entry.path().string()), readBytes(out.file(std::string("shared/") + name))) << name;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 2 * comparison.pairs.size());
}

// Whichever writer loses a file, the run names its lost outputs in pair order.
TEST(Reports, LostOutputsAreNamedInPairOrderWhateverWriterLostThem) {
  NumberedFiles set;
  for (int i = 0; i < 48; ++i) set.add(numbered("d", i), {"all"});
  const TFiles& files = set.numbered();
  TComparison comparison;
  std::vector<std::string> expected;
  TempDir out;
  for (int32_t first = 0; first < files.size(); ++first) {
    for (int32_t second = first + 1; second < files.size(); ++second) {
      comparison.pairs.push_back(pairOf(first, second));
      expected.push_back(joinPath(out.file("missing"), numbered("d", first) + numbered(".d", second)));
    }
  }
  // Writers that take from each other's share finish in an order of their own: more than one try.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RunContext context({{"threads", "3"}, {"dirReports", out.file("missing").c_str()}, {"dirVocabularies", out.str().c_str()}});
    TReports reports;
    reports.configure(context.environment->config);
    TOutputFailures failures;
    const TScopedOutputFailures recording(failures);
    EXPECT_EQ(reports.saveAll(files, set.sets, comparison).written, 0);
    EXPECT_EQ(failures.paths(), expected);
  }
}
