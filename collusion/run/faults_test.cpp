// A whole study with each output call failing in turn: nothing is lost without being reported, and
// nothing is left short under its final name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "base/paths.h"
#include "run/study.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct TRunResult {
  bool result = false;
  long calls = 0;
  bool failedACall = false;
  std::vector<std::string> recorded;       // failures the writers reported
  std::map<std::string, std::string> files;  // every file left in the output folder, by name
};

class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* texts[] = {"the cat sat on the mat and the dog sat on the log",
                           "the cat sat on the mat while the dog ran",
                           "a dog sat on the log and the cat ran off",
                           "nothing here is shared with any other text at all"};
    std::string config = "collusionMode=3\nthreads=1\ngramsSize=2\nisToshowLog=1\nisToshowWarning=1\n";
    config += "saveLogIn=" + dir.file("out") + "\ndirVocabularies=" + dir.file("out") + "\ndirReports=" +
              dir.file("out") + "\n";
    for (int i = 0; i < 4; ++i) {
      const std::string name = std::string("docs/") + static_cast<char>('a' + i) + ".txt";
      dir.write(name, texts[i]);
      config += "file" + std::to_string(i + 1) + "=" + dir.file(name) + "\n";
    }
    configPath = dir.write("study.cfg", config);
  }

  // One study in a fresh output folder, call number failAt of the output seam failing (0: none).
  TRunResult runFailing(long failAt) {
    fs::remove_all(dir.file("out"));
    fs::create_directories(dir.file("out"));
    TFailingFileSystem failing(failAt);
    TOutputFailures failures;
    TRunResult run;
    {
      TScopedOutputFileSystem installed(failing);
      TScopedOutputFailures recording(failures);
      TLog log;
      TStudy study;
      run.result = study.run(configPath, &log);
    }
    run.calls = failing.calls();
    run.failedACall = failing.failed();
    run.recorded = failures.paths();
    for (const auto& entry : fs::directory_iterator(dir.file("out"))) {
      run.files[entry.path().filename().string()] = readBytes(entry.path().string());
    }
    return run;
  }

  TempDir dir;
  std::string configPath;
};

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  for (const std::string& p : paths) {
    if (p == path) return true;
  }
  return false;
}

}  // namespace

TEST_F(FaultsTest, EveryOutputLeftIsWholeOrItsLossIsReported) {
  const TRunResult clean = runFailing(0);
  ASSERT_TRUE(clean.result);
  ASSERT_TRUE(clean.recorded.empty());
  ASSERT_EQ(clean.files.size(), 4u + 6u + 6u + 1u);  // vocabularies, pair vocabularies, reports, log
  ASSERT_GT(clean.calls, 0);
  long lostLogs = 0;
  for (long n = 1; n <= clean.calls; ++n) {
    SCOPED_TRACE("failing output call " + std::to_string(n) + " of " + std::to_string(clean.calls));
    const TRunResult run = runFailing(n);
    ASSERT_TRUE(run.failedACall);
    EXPECT_FALSE(run.recorded.empty()) << "a failed call that no writer reported";
    for (const auto& [name, bytes] : run.files) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(clean.files.count(name)) << "a file the clean run does not leave (a temporary one?)";
      if (name == "log.log") {
        // The log names the failure, so it differs from the clean one; it must still be whole.
        const std::string end = "log_end_collusion \r\n";
        EXPECT_TRUE(bytes.size() > end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0);
        continue;
      }
      EXPECT_EQ(bytes, clean.files.at(name));
    }
    for (const auto& [name, bytes] : clean.files) {
      if (run.files.count(name)) continue;
      // A pair whose report was lost gets no vocabulary file either: that loss is the report's.
      if (name.size() == 7 && name[1] == '-' &&
          contains(run.recorded, joinPath(dir.file("out"), name.substr(0, 1) + ".txt." + name.substr(2, 1) + ".txt"))) {
        continue;
      }
      // The log's name is joined with "/" on every platform.
      const std::string path = name == "log.log" ? dir.file("out") + "/log.log" : joinPath(dir.file("out"), name);
      EXPECT_TRUE(contains(run.recorded, path))
          << name << " is missing and was not reported; reported: " << ::testing::PrintToString(run.recorded);
    }
    const bool logLost = !run.files.count("log.log");
    if (logLost) {
      ++lostLogs;
      continue;
    }
    // Without its own loss, the log names what was not saved.
    const std::string& log = run.files.at("log.log");
    EXPECT_TRUE(!run.result || log.find("_not_saved") != std::string::npos) << log;
  }
  EXPECT_GT(lostLogs, 0);
  std::printf("[ fault points swept: %ld ]\n", clean.calls);
}

// Needs the run to fail whenever an output is lost (TStudy::run consulting lostOutputs()); until
// that is wired, a run whose only loss is its log, or a single report, still reports success, so
// the test stays disabled: enable it together with that change.
TEST_F(FaultsTest, TheRunFailsWheneverAnOutputIsLost) {
  const TRunResult clean = runFailing(0);
  ASSERT_TRUE(clean.result);
  std::vector<long> succeededWithLoss;
  for (long n = 1; n <= clean.calls; ++n) {
    const TRunResult run = runFailing(n);
    if (run.result) succeededWithLoss.push_back(n);
  }
  std::string calls;
  for (const long n : succeededWithLoss) calls += " " + std::to_string(n);
  EXPECT_TRUE(succeededWithLoss.empty()) << "runs reported success though output call" << calls
                                         << " failed (of " << clean.calls << ")";
}
