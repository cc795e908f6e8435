// Tests of the command line: help, version, no argument; normal runs are the end-to-end studies'.
#include "run/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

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
    EXPECT_EQ(outcome.out.rfind("usage: txcollusion CONFIG", 0), 0u);
    for (const char* key : {"file1", "collusionMode", "gramsSize", "removePontuation", "removeNumbers", "lowerCase",
                            "removeStopWords", "languageFileName", "interLangFileName", "dirVocabularies",
                            "dirReports", "saveLogIn", "isToshowLog", "isToshowWarning", "threads", "minSimilarity",
                            "summaryFile", "htmlReport", "htmlMinSimilarity"}) {
      EXPECT_NE(outcome.out.find(std::string("\n  ") + key), std::string::npos) << key;
    }
    EXPECT_NE(outcome.out.find("\nExit status: 0 "), std::string::npos);
    EXPECT_EQ(outcome.out.find(" --oOo--"), std::string::npos);
  }
}

TEST(Program, VersionPrintsOneLine) {
  const Outcome outcome = run({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, std::string("txcollusion ") + TX_VERSION + "\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(Program, NoArgumentPutsTheUsageOnTheErrorStream) {
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "usage: txcollusion CONFIG | --help | --version\n");
}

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
    EXPECT_NE(outcome.out.find(std::string("file_not_exists: ") + c.path), std::string::npos);
  }
}

}  // namespace
