// The run controller leaves no run context behind, whatever way the run ends.
#include "run/study.h"

#include <gtest/gtest.h>

#include "base/exception.h"
#include "temp_dir.h"

// Runs a study to three endings: success, a CmtException from a message file that is missing, and
// a false return for an empty configuration path. One log serves them all.
TEST(Study, LeavesNoRunContextBehind) {
  TempDir dir;
  dir.write("d/a.txt", "one two three");
  dir.write("d/b.txt", "two three four");
  const std::string config = dir.write("study.cfg", "collusionMode=3\ndirReports=" + dir.str() +
                                                        "\ndirVocabularies=" + dir.str() + "\nsaveLogIn=" + dir.str() +
                                                        "\nfile1=" + dir.file("d/a.txt") + "\nfile2=" + dir.file("d/b.txt") + "\n");
  TLog log;
  {
    TStudy study;
    EXPECT_TRUE(study.run(config, &log));
    // Checked while study is still alive, so run() itself must have cleared the context, not the
    // destructor.
    EXPECT_EQ(currentEnvironment, nullptr);
  }
  // Nothing writes missing.txt, so opening it fails.
  const std::string broken = dir.write("broken.cfg", "interLangFileName=" + dir.file("missing.txt") + "\n");
  {
    TStudy study;
    EXPECT_THROW(study.run(broken, &log), CmtException);
  }
  EXPECT_EQ(currentEnvironment, nullptr);
  TStudy study;
  EXPECT_FALSE(study.run("", &log));
}
