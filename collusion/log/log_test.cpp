// Log entry texts, elapsed-time marks and the log file.
#include "log/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "temp_dir.h"

// Checks the log's texts from the inside out: durations and the clock format alone, then entries
// in memory, then the saved file read back as bytes. Stamps come from the clock, so they are
// matched by pattern, and an entry built by hand pins the exact text. The saving cases work in a
// temporary directory.
TEST(FormatDuration, TruncatesHundredthsAfterTheFloatingPointComputation) {
  struct Case { double seconds; const char* want; };
  const Case cases[] = {
      {0.0, "00:00:00.00"},
      {0.29, "00:00:00.28"},
      {1.25, "00:00:01.25"},
      {59.999, "00:00:59.99"},
      {3725.5, "01:02:05.50"},
      {36000.0, "10:00:00.00"},
      {360000.0, "100:00:00.00"},
      {-0.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(formatDuration(c.seconds), c.want);
  }
}

TEST(FormatNow, GivesNineteenCharactersByDefault) {
  const std::string now = formatNow("");
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << now;
  EXPECT_EQ(formatNow("%Y").size(), 4u);
}

TEST(Log, EntriesCarryLevelStampAndOnlyTimedInfoHasAMark) {
  TLog log;
  log.info("start ");
  log.error("bad");
  log.warning("careful");
  log.info("done ", true);
  const auto& entries = log.getEntries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].level, 1);
  EXPECT_EQ(entries[0].text, "start ");
  EXPECT_EQ(entries[1].level, 2);
  EXPECT_EQ(entries[2].level, 3);
  EXPECT_EQ(entries[2].text, "careful");
  // Two spaces before the bracket: one ends the text passed in, the other begins the mark that
  // info appends.
  EXPECT_TRUE(std::regex_match(entries[3].text, std::regex(R"(done  \[\d\d:\d\d:\d\d\.\d\d\])"))) << entries[3].text;
  const TLogEntry entry{"2020-09-01 22:51:19", 1, "log_files_loaded  [00:00:01.25]"};
  EXPECT_EQ(entry.toText(), "(1) 2020-09-01 22:51:19: log_files_loaded  [00:00:01.25]");
}

TEST(Log, SaveWritesEveryEntryAndReplacesTheFile) {
  TempDir dir;
  const std::string path = dir.write("log.log", "old content that is longer than the new one\n");
  TLog log;
  // The file already has content, so saving an empty log must return 0 and still truncate it.
  EXPECT_EQ(log.save(path), 0);
  EXPECT_EQ(readBytes(path), "");
  log.warning("w");
  log.error("e");
  EXPECT_EQ(log.save(path), 2);
  const std::string bytes = readBytes(path);
  EXPECT_TRUE(std::regex_match(bytes, std::regex("\\(3\\) [-0-9: ]{19}: w\r\n\\(2\\) [-0-9: ]{19}: e\r\n"))) << bytes;
  log.info("i");
  EXPECT_EQ(log.save(path), 3);  // earlier entries are written again
}

TEST(Log, SaveFailsForEmptyUnopenableOrFullTargets) {
  TLog log;
  log.info("x");
  TempDir dir;
  EXPECT_EQ(log.save(""), -1);
  // The folder is not created first, so it is the opening that fails here.
  EXPECT_EQ(log.save(dir.file("missing/log.log")), -1);
#ifndef _WIN32
  // A full disk after opening is a failure, not a silent partial log.
  for (int i = 0; i < 5000; ++i) log.info(std::string(100, 'x'));
  // 5000 entries of 100 characters make over 500,000 bytes. /dev/full opens but refuses the data,
  // so the failure shows only on writing or closing.
  EXPECT_EQ(log.save("/dev/full"), -1);
#endif
}
