// Tests of the command line: help, version, no argument, and how a run ends when the system fails
// it; normal runs are the end-to-end studies'.
#include "run/program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "base/fileio.h"
#include "base/parallel.h"
#include "temp_dir.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the program in this process with both streams captured. The status is taken first because
// reading a captured stream ends its capture, so nothing printed later would be in the outcome.
Outcome run(const std::vector<std::string>& arguments) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = runCollusion(arguments);
  Outcome outcome{status, testing::internal::GetCapturedStdout(), ""};
  outcome.err = testing::internal::GetCapturedStderr();
  return outcome;
}

TEST(Program, HelpListsUsageEveryKeyAndTheExitStatuses) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Outcome outcome = run({option});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // With 0 as the last place to look, rfind can only match at the start, so this asks for a
    // prefix.
    EXPECT_EQ(outcome.out.rfind("usage: txcollusion CONFIG", 0), 0u);
    for (const char* key : {"file1", "collusionMode", "gramsSize", "removePontuation", "removeNumbers", "lowerCase",
                            "removeStopWords", "languageFileName", "interLangFileName", "dirVocabularies",
                            "dirReports", "saveLogIn", "isToshowLog", "isToshowWarning", "threads", "minSimilarity",
                            "summaryFile", "htmlReport", "htmlMinSimilarity"}) {
      // The line break and two blanks tie the match to a line of the key table; a key merely
      // mentioned in a sentence does not count.
      EXPECT_NE(outcome.out.find(std::string("\n  ") + key), std::string::npos) << key;
    }
    EXPECT_NE(outcome.out.find("\nExit status: 0 "), std::string::npos);
    // Help returns before the banner is printed.
    EXPECT_EQ(outcome.out.find(" --oOo--"), std::string::npos);
  }
}

TEST(Program, VersionPrintsOneLine) {
  const Outcome outcome = run({"--version"});
  EXPECT_EQ(outcome.status, 0);
  std::string version = "txcollusion ";
  version += TX_VERSION;
  version += '\n';
  EXPECT_EQ(outcome.out, version);
  EXPECT_EQ(outcome.err, "");
}

TEST(Program, NoArgumentPutsTheUsageOnTheErrorStream) {
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "usage: txcollusion CONFIG | --help | --version\n");
}

// runCollusion treats an option as one only when it stands alone, and compares it exactly, so
// "--HELP" is a path too. The status -1 relies on no file of these names in the working directory.
TEST(Program, OptionsAmongSeveralArgumentsAreAPath) {
  struct Case {
    std::vector<std::string> arguments;
    const char* path;
  };
  const Case cases[] = {
      {{"--help", "x"}, "--help x"},
      {{"-h", "-h"}, "-h -h"},
      {{"--version", "--help"}, "--version --help"},
      {{"--HELP"}, "--HELP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.status, -1);
    EXPECT_NE(outcome.out.find(std::string("\nConfig file: ") + c.path + "\n"), std::string::npos);
    EXPECT_NE(outcome.err.find(std::string("configuration file was not found: ") + c.path), std::string::npos);
  }
}

// A small study in a temporary folder: three documents, every output in out/, the log's entries on.
struct TSmallStudy {
  // With two-word chunks the first two texts share four ("the cat", "cat sat", "sat on", "on the")
  // and the third shares none with them, so a and b are the pair to find. extra holds further
  // configuration lines.
  explicit TSmallStudy(const std::string& extra = "") {
    // The output folder has to be there before the run: a study whose output folder is missing
    // ends before it reads a document.
    std::filesystem::create_directories(dir.file("out"));
    std::string config = "collusionMode=3\ngramsSize=2\nisToshowLog=1\nisToshowWarning=1\n";
    config += "dirVocabularies=" + dir.file("out") + "\ndirReports=" + dir.file("out") + "\n";
    const char* texts[] = {"the cat sat on the mat", "the cat sat on the log", "a dog ran off"};
    for (int i = 0; i < 3; ++i) {
      const std::string name = std::string("docs/") + static_cast<char>('a' + i) + ".txt";
      config += "file" + std::to_string(i + 1) + "=" + dir.write(name, texts[i]) + "\n";
    }
    // Each line of the text ends in a line break, so a test can append keys to the file as lines
    // of their own.
    path = dir.write("study.cfg", config + extra);
  }
  TempDir dir;
  std::string path;
};

TEST(Program, ARunGoesOnWhenThreadsCannotStart) {
  for (const int from : {1, 2}) {
    SCOPED_TRACE(from);
    // The braces around the stream below close it, so the added keys are on disk before the run
    // reads the configuration.
    TSmallStudy study;
    { std::ofstream(study.path, std::ios::app) << "threads=4\nsaveLogIn=" << study.dir.file("out") << "\n"; }
    refuseThreadStartsForTests(from);
    const Outcome outcome = run({study.path});
    // Reset before the expectations, so the setting does not reach the next pass or another test.
    refuseThreadStartsForTests(0);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // The status alone would not show that the pair was compared; its report must hold something.
    EXPECT_FALSE(readBytes(study.dir.file("out/a.txt.b.txt")).empty());
  }
}

// The real file system, but the first write of an output throws what the system throws when it
// runs out (of memory, of threads).
class TThrowingFileSystem : public TOutputFileSystem {
 public:
  explicit TThrowingFileSystem(std::function<void()> raise) : raise(std::move(raise)) {}
  bool write(TOutputFile file, const char* data, size_t size) override {
    // exchange returns the old value, so just one write throws even when several threads write at
    // once. Later writes go through, which lets the log still be saved after the failure.
    if (!thrown.exchange(true)) raise();
    return TOutputFileSystem::write(file, data, size);
  }

 private:
  std::function<void()> raise;
  std::atomic<bool> thrown{false};
};

TEST(Program, ASystemFailureEndsTheRunWithALineAndTheLog) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* line;
  };
  // The memory line is given whole. The threads line is given by its ending, because the text
  // before it comes from error.what() and differs between standard libraries.
  const Case cases[] = {
      {"memory", [] { throw std::bad_alloc(); }, "txcollusion: out of memory; the study was not completed\n"},
      {"threads", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       "; the study was not completed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSmallStudy study;
    { std::ofstream(study.path, std::ios::app) << "saveLogIn=" << study.dir.file("out") << "\n"; }
    TThrowingFileSystem throwing(c.raise);
    Outcome outcome{};
    {
      // Lives for the run alone, and ends before the file system it refers to.
      const TScopedOutputFileSystem installed(throwing);
      outcome = run({study.path});
    }
    // Not -1, which is kept for a configuration or message file that cannot be read.
    EXPECT_EQ(outcome.status, 1);
    const std::string line = c.line;
    EXPECT_EQ(outcome.err.rfind("txcollusion: ", 0), 0u) << outcome.err;
    // Compares the end of the stream. The size check comes first because the subtraction is
    // unsigned and would wrap on a shorter text.
    EXPECT_TRUE(outcome.err.size() >= line.size() && outcome.err.compare(outcome.err.size() - line.size(), line.size(), line) == 0)
        << outcome.err;
    // The log holds what the run did before it failed.
    const std::string log = readBytes(study.dir.file("out/log.log"));
    EXPECT_NE(log.find("log_start_collusion"), std::string::npos) << log;
    // The closing entry is logged only after the study's sequence returns, and here an exception
    // leaves it earlier.
    EXPECT_EQ(log.find("log_end_collusion"), std::string::npos) << log;
  }
}

TEST(Program, ControlCharactersOfOutsideTextReachTheConsoleEscaped) {
  // A configuration path that would clear the screen.
  const Outcome missing = run({"no\x1b[2Jsuch.cfg"});
  EXPECT_EQ(missing.status, -1);
  EXPECT_NE(missing.out.find("\nConfig file: no\\x1b[2Jsuch.cfg\n"), std::string::npos) << missing.out;
  // runCollusion escapes the path itself for standard output but hands it raw to printErrorLine,
  // so this holds the error stream to escaping on its own.
  EXPECT_NE(missing.err.find("was not found: no\\x1b[2Jsuch.cfg\n"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(missing.err.find('\x1b'), std::string::npos);

  // A log folder that does not exist, named with a window title sequence, named before any work.
  TSmallStudy study;
  { std::ofstream(study.path, std::ios::app) << "saveLogIn=" << study.dir.file("gone\x1b]0;owned\x07") << "\n"; }
  const Outcome lost = run({study.path});
  // The configuration can be read, so the status is 1: the check of the output folders fails and
  // the study returns false.
  EXPECT_EQ(lost.status, 1);
  EXPECT_NE(lost.err.find("saveLogIn names does not exist"), std::string::npos) << lost.err;
  EXPECT_NE(lost.err.find("gone\\x1b]0;owned\\x07\n"), std::string::npos) << lost.err;
  EXPECT_EQ(lost.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(lost.err.find('\x07'), std::string::npos);
}

}  // namespace
