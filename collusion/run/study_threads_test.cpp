// A study's outputs do not depend on its threads: every byte written with one thread and with four.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "run/study.h"
#include "masked_log.h"
#include "numbered.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file under folder by its relative name; in the log, the times masked and the folder, which
// the runs compared differ in, read as "<out>".
std::map<std::string, std::string> outputs(const std::string& folder) {
  const std::string named = withSlashes(folder);
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = readBytes(entry.path().string());
    if (entry.path().extension() == ".log") {
      bytes = maskedLog(bytes);
      for (size_t at = bytes.find(named); at != std::string::npos; at = bytes.find(named, at)) {
        bytes.replace(at, named.size(), "<out>");
      }
    }
    files[fs::relative(entry.path(), folder).string()] = bytes;
  }
  return files;
}

// About 40 documents from a small vocabulary, so that pairs share anything from nothing to
// almost everything; a few share a name in folders of their own.
std::string corpus(TempDir& dir) {
  std::mt19937 random(40);
  const char* words[] = {"the", "cat", "sat", "on", "mat", "A", "dog", "ran", "far", "away,", "3", "and", "then"};
  std::string files;
  for (int d = 0; d < 40; ++d) {
    std::string text;
    const int length = 5 + static_cast<int>(random() % 60);
    const int theme = d % 4;
    for (int w = 0; w < length; ++w) {
      text += words[(random() % 5 == 0 ? random() : static_cast<unsigned>(theme + w)) % 13];
      text += random() % 9 == 0 ? "\n" : " ";
    }
    const std::string name = d % 10 == 0 ? numbered("s", d) + "/essay.txt" : numbered("docs/d", d) + ".txt";
    dir.write(name, text);
    files += "file" + std::to_string(d + 1) + "=" + dir.file(name) + "\n";
  }
  return files;
}

}  // namespace

TEST(StudyThreads, OutputsAreTheSameWithOneThreadAndWithFour) {
  TempDir dir;
  const std::string files = corpus(dir);
  const std::string lists = dir.write("lists.txt", "[start stopWords]\nthe\non\n[stop stopWords]\n[start punctuation]\n,\n[stop punctuation]\n");
  struct Case { const char* mode; const char* minSimilarity; };
  const Case cases[] = {{"3", "0"}, {"3", "0.3"}, {"2", "0"}, {"2", "0.2"}, {"1", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + ", minSimilarity " + c.minSimilarity);
    std::map<std::string, std::string> first;
    for (const char* threads : {"1", "4"}) {
      const std::string out = dir.file(std::string("out") + c.mode + c.minSimilarity + "-" + threads);
      fs::create_directories(out);
      const std::string config = dir.write(
          "study.cfg", std::string("collusionMode=") + c.mode + "\nminSimilarity=" + c.minSimilarity + "\nthreads=" + threads +
                           "\ngramsSize=2\nisToshowLog=1\nisToshowWarning=1\nremoveStopWords=1\nremovePontuation=1\n"
                           "removeNumbers=1\nlowerCase=1\nlanguageFileName=" + lists + "\ndirReports=" + out +
                           "\ndirVocabularies=" + out + "\nsaveLogIn=" + out + "\n" + files);
      TLog log;
      TStudy study;
      ASSERT_TRUE(study.run(config, &log));
      const std::map<std::string, std::string> written = outputs(out);
      if (first.empty()) {
        first = written;
        EXPECT_GT(first.size(), 40u);
        continue;
      }
      EXPECT_EQ(written, first);
    }
  }
}
