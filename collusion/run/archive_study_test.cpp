// A study against an archive of earlier years gives, for every pair with a study document, the
// very files the same study gives with the earlier documents as ordinary ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/paths.h"
#include "run/study.h"
#include "temp_dir.h"
#include "numbered.h"

namespace fs = std::filesystem;

namespace {

// Essays of a small vocabulary, some copying passages of others, so that pairs fall on every
// side of a minimum.
std::vector<std::string> essays(size_t count, unsigned seed) {
  // The generator is seeded by the caller and used without a library distribution, whose results
  // may differ between platforms, so one seed gives the same essays on each run.
  std::mt19937 random(seed);
  std::vector<std::string> words;
  for (int w = 0; w < 40; ++w) words.push_back(numbered("w", w) + (w % 7 == 0 ? "," : ""));
  std::vector<std::vector<std::string>> texts;
  for (size_t d = 0; d < count; ++d) {
    std::vector<std::string> text;
    // Between 20 and 139 words, before a copied passage is added.
    const size_t length = 20 + random() % 120;
    for (size_t i = 0; i < length; ++i) text.push_back(words[random() % words.size()]);
    // The first essay has nothing to copy from; of the later ones about two in three take a
    // passage.
    if (d > 0 && random() % 3 != 0) {
      // A passage from an earlier essay, of any length.
      const std::vector<std::string>& source = texts[random() % d];
      const size_t from = random() % source.size();
      // from is below the source's size, so at least one word is left to take. The wish is for 5
      // to 104 words, cut at the source's end: from 28 in a source of 30 words takes 2.
      const size_t take = std::min(source.size() - from, size_t{5} + random() % 100);
      // The passage goes in front of an existing word, possibly the first. It is read from another
      // vector, as insert needs: text itself joins texts only afterwards.
      text.insert(text.begin() + static_cast<long>(random() % text.size()), source.begin() + static_cast<long>(from),
                  source.begin() + static_cast<long>(from + take));
    }
    texts.push_back(text);
  }
  std::vector<std::string> joined;
  for (const auto& text : texts) {
    std::string line;
    for (const std::string& word : text) {
      // About one gap in nine is a line break, and the word after it gains a capital W, which
      // gives the lowerCase setting something to change.
      if (!line.empty()) line.append(random() % 9 == 0 ? "\nW" : " ");
      line.append(word);
    }
    joined.push_back(line);
  }
  return joined;
}

std::string fileList(const std::vector<std::string>& paths) {
  std::string list;
  // The keys count from 1, so the order of paths is the order of the study's documents.
  for (size_t i = 0; i < paths.size(); ++i) list += "file" + std::to_string(i + 1) + "=" + paths[i] + "\n";
  return list;
}

bool runStudy(const TempDir& dir, const std::string& name, const std::string& text) {
  // Log and study are new for each call, so successive runs share only what lies on disk, such as
  // the archive.
  TLog log;
  TStudy study;
  return study.run(dir.write(name, text), &log);
}

// The vocabularies, reports and log all in folder below dir.
std::string outputsIn(const TempDir& dir, const std::string& folder) {
  // Each setting ends with its line break, so callers can append further settings directly.
  return "dirVocabularies=" + dir.file(folder) + "\ndirReports=" + dir.file(folder) + "\nsaveLogIn=" + dir.file(folder) + "\n";
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no fixed order; sorting makes the comparisons and
  // their failure messages repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Each case takes three runs: one with old and new essays as ordinary documents, one that archives
// the old essays, and one of the new essays against that archive. The last must leave the same
// bytes as the first for the files they have in common, and no further ones.
TEST(ArchiveStudy, GivesTheFilesOfTheSameStudyWithTheArchivedDocumentsAsOrdinaryOnes) {
  // Of the 14 essays, numbers 0 to 8 become the 9 old ones and 9 to 13 the 5 new ones.
  const std::vector<std::string> texts = essays(14, 11);
  std::vector<std::string> newPaths, oldPaths;
  TempDir dir;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The earlier years' essays come first, so that this year's copy from them.
    const bool old = i < 9;
    // The leading o or n matters beyond the folder: output files carry the document names, and the
    // comparison below picks them by that first letter.
    const std::string name = (old ? "old/o" : "new/n") + std::to_string(i) + ".txt";
    (old ? oldPaths : newPaths).push_back(dir.file(name));
    dir.write(name, texts[i]);
  }
  dir.write("template.txt", "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11");
  struct Case {
    std::string minimum;
    bool withTemplate;
    std::string switches;
  };
  int number = 0;
  // An empty minimum leaves minSimilarity out of the configuration, and the number of pairs
  // compared is then not checked.
  for (const Case& c : {Case{"", false, "lowerCase=1\n"}, Case{"0.05", false, ""}, Case{"0.2", true, "removePontuation=1\n"},
                        Case{"0.45", false, "gramsSize=2\nthreads=3\n"}, Case{"0.3", true, "gramsSize=4\nthreads=1\n"}}) {
    SCOPED_TRACE("minSimilarity=" + c.minimum + (c.withTemplate ? " with a template " : " ") + c.switches);
    // Each case has folders and an archive of its own, so nothing archived under one group of
    // settings is met under another.
    const std::string run = "run" + std::to_string(++number);
    for (const char* folder : {"/all", "/archived", "/build"}) fs::create_directories(dir.file(run + folder));
    std::string common = c.switches + "isToshowLog=1\n";
    if (!c.minimum.empty()) common += "minSimilarity=" + c.minimum + "\n";
    if (c.withTemplate) common += "templateFile1=" + dir.file("template.txt") + "\n";
    const auto outputs = [&](const std::string& folder) { return outputsIn(dir, folder); };
    const std::string archive = "archive=" + dir.file(run + "/archive.db") + "\n";
    // The new essays must come first. A file name begins with the pair's first document, so a pair
    // of new and old starts with n; with the old ones in front it would start with o and be
    // skipped below.
    std::vector<std::string> all = newPaths;
    all.insert(all.end(), oldPaths.begin(), oldPaths.end());
    ASSERT_TRUE(runStudy(dir, run + "/all.cfg", common + outputs(run + "/all") + fileList(all)));
    // This has to run before the study that reads the archive. It writes to a folder of its own,
    // because the files in the archived folder are counted.
    ASSERT_TRUE(runStudy(dir, run + "/build.cfg",
                         common + "collusionMode=1\narchiveAdd=1\n" + archive + outputs(run + "/build") + fileList(oldPaths)));
    ASSERT_TRUE(runStudy(dir, run + "/study.cfg", common + archive + outputs(run + "/archived") + fileList(newPaths)));

    // Every file of a pair with a study document, and the study documents' vocabularies.
    size_t compared = 0;
    for (const std::string& file : filesIn(dir.file(run + "/all"))) {
      // The log is not compared, and a name starting with o belongs to old essays alone, which the
      // archive study does not report on.
      if (file == "log.log" || file[0] == 'o') continue;
      ++compared;
      EXPECT_EQ(readBytes(dir.file(run + "/archived/" + file)), readBytes(dir.file(run + "/all/" + file))) << file;
    }
    // Guards against a loop that found nothing to compare and so passed: at least one file per new
    // essay is expected.
    EXPECT_GE(compared, newPaths.size());
    // The one extra file is log.log. A vocabulary or report written for an archived essay alone
    // would make the count too high.
    EXPECT_EQ(filesIn(dir.file(run + "/archived")).size(), compared + 1);
    if (!c.minimum.empty()) {
      // Pairs compared: this year's with each other and with every earlier one.
      const size_t pairs = newPaths.size() * (newPaths.size() - 1) / 2 + newPaths.size() * oldPaths.size();
      EXPECT_NE(readBytes(dir.file(run + "/archived/log.log")).find("log_pairs_compared " + std::to_string(pairs)),
                std::string::npos);
    }
  }
}

// Three runs share one archive and one output folder: the first archives an earlier essay, the
// second compares the class with it and adds the class, the third hands the class in again. Log
// and summary are read right after the run they belong to, before the next one writes to the same
// paths.
TEST(ArchiveStudy, ReplacesByNameAndNeverComparesADocumentWithItsArchivedSelf) {
  TempDir dir;
  dir.write("class/ann.txt", "the cat sat on the mat all day long");
  dir.write("class/bob.txt", "a dog lay by the door all night long");
  dir.write("2019/zoe.txt", "the cat sat on the mat and the dog lay by the door");
  fs::create_directories(dir.file("out"));
  const std::string outputs =
      outputsIn(dir, "out") + "isToshowLog=1\nisToshowWarning=1\narchive=" + dir.file("archive.db") + "\n";
  const std::string year2019 = "file1=" + dir.file("2019/zoe.txt") + "\n";
  const std::string thisYear = "file1=" + dir.file("class/ann.txt") + "\nfile2=" + dir.file("class/bob.txt") + "\n";
  ASSERT_TRUE(runStudy(dir, "a.cfg", outputs + "collusionMode=1\narchiveAdd=1\n" + year2019));
  ASSERT_TRUE(runStudy(dir, "b.cfg", outputs + "archiveAdd=1\nsummaryFile=" + dir.file("out/summary.csv") + "\n" + thisYear));
  const std::string summary = readBytes(dir.file("out/summary.csv"));
  EXPECT_NE(summary.find(dir.file("2019/zoe.txt") + " (archived)"), std::string::npos) << summary;
  // Neither name was in the archive before this run, so adding them must not be reported as a
  // replacement.
  EXPECT_EQ(readBytes(dir.file("out/log.log")).find("warning_archive_replaced"), std::string::npos);

  // The class handed in again, Bob's essay changed: his is replaced, and neither meets itself.
  dir.write("class/bob.txt", "the cat sat on the mat all day long");
  // Bob's text is now ann's word for word, so the archived ann would show up as a full match if
  // documents of this study were not left out by name.
  ASSERT_TRUE(runStudy(dir, "c.cfg", outputs + "archiveAdd=1\nsummaryFile=" + dir.file("out/summary.csv") + "\n" + thisYear));
  const std::string log = readBytes(dir.file("out/log.log"));
  // Ann's text has not changed: the replacement goes by name, not by content.
  EXPECT_NE(log.find("warning_archive_replaced " + dir.file("class/ann.txt")), std::string::npos) << log;
  EXPECT_NE(log.find("warning_archive_replaced " + dir.file("class/bob.txt")), std::string::npos) << log;
  EXPECT_NE(log.find("log_archived_same_name 2"), std::string::npos) << log;
  const std::string again = readBytes(dir.file("out/summary.csv"));
  EXPECT_EQ(again.find("class/ann.txt (archived)"), std::string::npos) << again;
  EXPECT_EQ(again.find("class/bob.txt (archived)"), std::string::npos) << again;
  // The earlier essay must still be compared with, so leaving out the class by name does not empty
  // the archive.
  EXPECT_NE(again.find("zoe.txt (archived)"), std::string::npos) << again;
}

TEST(ArchiveStudy, PagesShowTheArchivedTextOrElseTheSharedChunks) {
  TempDir dir;
  dir.write("class/ann.txt", "the cat sat on the mat all day long");
  for (const bool texts : {true, false}) {
    // Written anew in each pass, since the pass deletes it after archiving.
    dir.write("2019/zoe.txt", "Zoe wrote: the cat sat on the mat, and nothing else.");
    SCOPED_TRACE(texts ? "with texts" : "without texts");
    const std::string name = texts ? "with" : "without";
    const std::string out = dir.file(name);
    fs::create_directories(out + "/html");
    const std::string common = outputsIn(dir, name) + "archive=" + out + "/archive.db\nhtmlReport=" + out + "/html\n";
    ASSERT_TRUE(runStudy(dir, "a.cfg", common + "collusionMode=1\narchiveAdd=1\narchiveTexts=" + (texts ? "1" : "0") +
                                           "\nfile1=" + dir.file("2019/zoe.txt") + "\n"));
    // Its file is gone by now: the pages need only the archive.
    fs::remove(dir.file("2019/zoe.txt"));
    ASSERT_TRUE(runStudy(dir, "b.cfg", common + "file1=" + dir.file("class/ann.txt") + "\n"));
    std::string pages;
    for (const auto& entry : fs::recursive_directory_iterator(out + "/html")) {
      if (entry.is_regular_file()) pages += readBytes(entry.path().string());
    }
    EXPECT_NE(pages.find("(archived)"), std::string::npos);
    // These words lie outside the passage shared with ann, so they can reach the pages only
    // through a stored text: they must appear with archiveTexts=1 and be absent with 0.
    EXPECT_EQ(pages.find("Zoe wrote") != std::string::npos, texts);
    EXPECT_NE(pages.find("cat sat on"), std::string::npos);
  }
}

TEST(ArchiveStudy, EveryYearsFolderKeepsItsOwnDocuments) {
  // Each year's class as the submission system hands it over: the same student folder names,
  // the same file names.
  TempDir dir;
  dir.write("y2024/alice/essay.txt", "rivers run to the sea and farmers grow wheat on their banks");
  dir.write("y2024/bob/essay.txt", "a bridge of stone replaced the old wooden one after the fire");
  dir.write("y2025/alice/essay.txt", "the moon pulls the tides twice a day along every coast");
  dir.write("y2025/carol/essay.txt", "rivers run to the sea and farmers grow wheat on their banks");
  fs::create_directories(dir.file("out"));
  const std::string common = outputsIn(dir, "out") + "isToshowLog=1\nisToshowWarning=1\narchive=" +
                             dir.file("archive.db") + "\narchiveAdd=1\nminSimilarity=0.5\nsummaryFile=" +
                             dir.file("out/summary.csv") + "\n";
  ASSERT_TRUE(runStudy(dir, "a.cfg", common + "folder1=" + dir.file("y2024") + "\n"));
  ASSERT_TRUE(runStudy(dir, "b.cfg", common + "folder1=" + dir.file("y2025") + "\n"));
  const std::string log = readBytes(dir.file("out/log.log"));
  EXPECT_EQ(log.find("warning_archive_replaced"), std::string::npos) << log;
  EXPECT_EQ(log.find("log_archived_same_name"), std::string::npos) << log;
  // Both documents of 2024 count, this year's alice included in neither number, because her path
  // differs from the archived alice's by the year's folder.
  EXPECT_NE(log.find("log_archived_documents 1 of 2"), std::string::npos) << log;
  // Carol copied the alice of 2024, not the alice of this year.
  const std::string summary = readBytes(dir.file("out/summary.csv"));
  // Joined piece by piece, because a document found through a folder is named with the platform's
  // own separator.
  const std::string archived = joinPath(joinPath(dir.file("y2024"), "alice"), "essay.txt");
  // Both essays are the same 12 words, which hold 12 - 3 + 1 = 10 runs of three words, hence 10 on
  // either side, 10 shared and a similarity of 1.
  EXPECT_NE(summary.find("carol/essay.txt," + archived + ",10,10,10,1.0000,carol,alice (archived),"),
            std::string::npos)
      << summary;
  TLog log2;
  TStudy again;
  ASSERT_TRUE(again.run(dir.write("c.cfg", common + "folder1=" + dir.file("y2025") + "\nfolder2=" + dir.file("y2025") +
                                               "\n"),
                        &log2));
  // The same folder twice is one set of documents, and run again they are this year's own.
  const std::string twice = readBytes(dir.file("out/log.log"));
  // Alice and carol of 2025 were archived by the run before. Counting the folder twice would give
  // 4 here and in the next check.
  EXPECT_NE(twice.find("log_archived_same_name 2"), std::string::npos) << twice;
  EXPECT_NE(twice.find("log_archive_added 2"), std::string::npos) << twice;
}

// A run on Windows names a folder's documents with "\", one elsewhere with "/", and a file entry keeps
// the separator it was written with: every spelling of one file is one archived document.
TEST(ArchiveStudy, ADocumentIsOneWhicheverSeparatorNamesIt) {
  TempDir dir;
  dir.write("docs/a.txt", "the cat sat on the mat all day long");
  dir.write("docs/b.txt", "a dog lay by the door all night long");
  fs::create_directories(dir.file("out"));
  const std::string common =
      outputsIn(dir, "out") + "isToshowLog=1\nisToshowWarning=1\narchive=" + dir.file("archive.db") + "\n";
  const std::string backslashed = "file1=" + dir.file("docs") + "\\a.txt\n";
  // Three mentions, two documents: a.txt is named by the file entry and found again in the folder,
  // so 2 are added.
  ASSERT_TRUE(runStudy(dir, "a.cfg", common + "archiveAdd=1\n" + backslashed + "folder1=" + dir.file("docs") + "\n"));
  EXPECT_NE(readBytes(dir.file("out/log.log")).find("log_archive_added 2"), std::string::npos);
  dir.write("docs/a.txt", "the cat sat on the mat and then it slept");
  ASSERT_TRUE(runStudy(dir, "b.cfg", common + "archiveAdd=1\n" + backslashed + "file2=" + dir.file("docs/b.txt") + "\n"));
  const std::string log = readBytes(dir.file("out/log.log"));
  EXPECT_NE(log.find("log_archived_same_name 2"), std::string::npos) << log;
  // The warning uses the spelling of this run's entry, whatever spelling the archive was filled
  // with.
  EXPECT_NE(log.find("warning_archive_replaced " + dir.file("docs") + "\\a.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("log_archive_added 2"), std::string::npos) << log;
  // The archive holds the two, not three: b is this study's own, a is compared with.
  dir.write("c.txt", "a dog lay by the door and then it slept");
  // The new c.txt ends in the words a.txt was changed to, so it shares a passage with a.txt as
  // replaced, not as first archived.
  ASSERT_TRUE(runStudy(dir, "c.cfg", common + "file1=" + dir.file("docs/b.txt") + "\nfile2=" + dir.file("c.txt") + "\n"));
  EXPECT_NE(readBytes(dir.file("out/log.log")).find("log_archived_documents 1 of 1"), std::string::npos)
      << readBytes(dir.file("out/log.log"));
}
