// A whole study with each output call failing in turn: nothing is lost without being reported, and
// nothing is left short under its final name, also over an earlier run's outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "base/paths.h"
#include "run/study.h"
#include "temp_dir.h"

// A named namespace, not an anonymous one: the tests derive from the fixture, which may not have
// internal linkage where a unity build includes this file.
namespace faults {

namespace fs = std::filesystem;

struct TRunResult {
  bool result = false;
  long calls = 0;
  bool failedACall = false;
  std::vector<std::string> recorded;         // failures the writers reported
  std::map<std::string, std::string> files;  // every file left under the output folder, by relative name
};

struct TSweep {
  const char* name;
  std::string settings;  // added to the configuration
  bool overEarlierRun;   // the folders hold a file of other content under every name first
};

void PrintTo(const TSweep& sweep, std::ostream* out) { *out << sweep.name; }

class FaultsTest : public ::testing::TestWithParam<TSweep> {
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
    config += GetParam().settings;
    for (size_t at = 0; (at = config.find("OUT", at)) != std::string::npos;) config.replace(at, 3, dir.file("out"));
    configPath = dir.write("study.cfg", config);
  }

  // One study in a fresh output folder, call number failAt of the output seam failing (0: none).
  // earlier: files to lay in the folder first, as an earlier run left them.
  TRunResult runFailing(long failAt, const std::map<std::string, std::string>& earlier = {}) {
    fs::remove_all(dir.file("out"));
    fs::create_directories(dir.file("out/html"));
    for (const auto& [name, bytes] : earlier) dir.write("out/" + name, bytes);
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
    for (const auto& entry : fs::recursive_directory_iterator(dir.file("out"))) {
      if (!entry.is_regular_file()) continue;
      run.files[fs::relative(entry.path(), dir.file("out")).generic_string()] = readBytes(entry.path().string());
    }
    return run;
  }

  // The path a writer names for a file of the output folder.
  std::string pathOf(const std::string& name) const {
    // The log's name is joined with "/" on every platform; the summary's is as the settings give it.
    if (name == "log.log" || name == "summary.csv") return dir.file("out") + "/" + name;
    if (name.rfind("html/", 0) == 0) return joinPath(dir.file("out/html"), name.substr(5));
    return joinPath(dir.file("out"), name);
  }

  TempDir dir;
  std::string configPath;
};

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// A pair vocabulary "a-b.voc" or a page "html/pair-1-2.html" whose pair's report was lost: by
// design it is not written, and it is named only where a file of an earlier run stands under it.
bool belongsToALostReport(const std::string& name, const std::vector<std::string>& recorded,
                          const std::string& out) {
  std::string first, second;
  if (name.size() == 7 && name[1] == '-') {
    first = name.substr(0, 1);
    second = name.substr(2, 1);
  } else if (name.rfind("html/pair-", 0) == 0) {
    first = std::string(1, static_cast<char>('a' + name[10] - '1'));
    second = std::string(1, static_cast<char>('a' + name[12] - '1'));
  } else {
    return false;
  }
  return contains(recorded, joinPath(out, first + ".txt." + second + ".txt"));
}

}  // namespace faults

using namespace faults;

TEST_P(FaultsTest, EveryOutputLeftIsWholeOrItsLossIsReported) {
  const TRunResult clean = runFailing(0);
  ASSERT_TRUE(clean.result);
  ASSERT_TRUE(clean.recorded.empty());
  ASSERT_GE(clean.files.size(), 4u + 6u + 6u + 1u);  // vocabularies, pair vocabularies, reports, log
  ASSERT_GT(clean.calls, 0);
  // An earlier run's file under every name, of other content, so that one left behind shows.
  std::map<std::string, std::string> earlier;
  if (GetParam().overEarlierRun) {
    for (const auto& [name, bytes] : clean.files) earlier[name] = "earlier run\r\n";
  }
  // Replacing a file takes more calls than creating one.
  const long calls = earlier.empty() ? clean.calls : runFailing(0, earlier).calls;
  long lostLogs = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing output call " + std::to_string(n) + " of " + std::to_string(calls));
    const TRunResult run = runFailing(n, earlier);
    ASSERT_TRUE(run.failedACall);
    EXPECT_FALSE(run.result) << "the run reported success although an output call failed";
    EXPECT_FALSE(run.recorded.empty()) << "a failed call that no writer reported";
    for (const auto& [name, bytes] : run.files) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(clean.files.count(name)) << "a file the clean run does not leave (a temporary one?)";
      if (earlier.count(name) && bytes == earlier.at(name)) {
        EXPECT_TRUE(contains(run.recorded, pathOf(name))) << "an earlier run's file passes for this run's";
        continue;
      }
      if (name == "log.log") {
        // The log names the failure, so it differs from the clean one; it must still be whole.
        const std::string end = "log_end_collusion \r\n";
        EXPECT_TRUE(bytes.size() > end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0);
        continue;
      }
      if (name == "html/index.html") continue;  // it tells the lost pairs apart, so it differs
      if (name == "summary.csv") {
        // It lists the reports written: the clean run's rows, less those of lost reports.
        const std::string& all = clean.files.at(name);
        for (size_t at = 0, end; at < bytes.size(); at = end + 2) {
          end = bytes.find("\r\n", at);
          ASSERT_NE(end, std::string::npos);
          EXPECT_NE(all.find(bytes.substr(at, end + 2 - at)), std::string::npos) << bytes;
        }
        continue;
      }
      EXPECT_EQ(bytes, clean.files.at(name));
    }
    for (const auto& [name, bytes] : clean.files) {
      if (run.files.count(name)) continue;
      if (belongsToALostReport(name, run.recorded, dir.file("out"))) continue;
      EXPECT_TRUE(contains(run.recorded, pathOf(name)))
          << name << " is missing and was not reported; reported: " << ::testing::PrintToString(run.recorded);
    }
    const auto log = run.files.find("log.log");
    if (log == run.files.end() || (earlier.count("log.log") && log->second == earlier.at("log.log"))) {
      ++lostLogs;
      continue;
    }
    // Unless the loss is the log's own, the log names what was not written.
    EXPECT_TRUE(log->second.find("_not_saved") != std::string::npos ||
                log->second.find("_not_written") != std::string::npos)
        << log->second;
  }
  EXPECT_GT(lostLogs, 0);
  std::printf("[ %s: fault points swept: %ld ]\n", GetParam().name, calls);
}

INSTANTIATE_TEST_SUITE_P(
    Studies, FaultsTest,
    ::testing::Values(TSweep{"Reports", "", false},
                      TSweep{"ReadableResults", "summaryFile=OUT/summary.csv\nhtmlReport=OUT/html\nhtmlMinSimilarity=0\nthreads=2\n", false},
                      TSweep{"OverAnEarlierRun", "summaryFile=OUT/summary.csv\nhtmlReport=OUT/html\nhtmlMinSimilarity=0\n", true}),
    [](const ::testing::TestParamInfo<TSweep>& info) { return std::string(info.param.name); });
