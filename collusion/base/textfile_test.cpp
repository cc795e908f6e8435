// Reading by the line rule, and the writer that never leaves a half-written file.
#include "base/textfile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "temp_dir.h"

// Files made in a TempDir go through readTextFile, or TTextWriter produces them by open, write and
// close, and the results are compared byte for byte. The POSIX-only tests at the end make the
// system refuse the bytes and expect close() to report it.
TEST(ReadTextFile, AppliesTheLineReadingRule) {
  struct Case { const char* name; std::string bytes; std::string want; };
  const Case cases[] = {
      {"empty", "", ""},
      {"no final break", "a\nb", "a\nb\n"},
      {"final break", "a\nb\n", "a\nb\n"},
      {"crlf", "a\r\nb", "a\nb\n"},
      {"lone cr stays", "a\rb\r", "a\rb\r\n"},
      {"cr cr lf", "a\r\r\n", "a\r\n"},
      {"only breaks", "\n\n\n", "\n\n\n"},
      {"nul and high bytes", std::string("x\0\xff\xa0y", 5), std::string("x\0\xff\xa0y\n", 6)},
      {"ctrl-z is data", "a\x1a" "b", "a\x1a" "b\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In "a\r\r\n" only the second CR touches the LF, so the first one survives.
    EXPECT_EQ(readTextFile(dir.write("f.txt", c.bytes)), c.want);
  }
}

TEST(ReadTextFile, EmptyPathReadsNothingAndMissingFileRaises) {
  EXPECT_EQ(readTextFile(""), "");
  TempDir dir;
  const std::string missing = dir.file("missing.cfg");
  try {
    readTextFile(missing);
    FAIL() << "no exception";
  } catch (const CmtException& e) {
    EXPECT_EQ(e.getMessage(), "file_not_exists: " + missing);
  }
  // A directory is not a readable file on any platform.
  EXPECT_THROW(readTextFile(dir.str()), CmtException);
}

TEST(ReadTextFile, KeepsEveryByteOfALargeFile) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  std::string want = bytes;
  // Erasing every CR gives the expected text only because each one here stands directly before an
  // LF.
  std::erase(want, '\r');
  TempDir dir;
  EXPECT_EQ(readTextFile(dir.write("big.txt", bytes)), want);
}

TEST(PathExists, FilesAndDirectoriesButNotEmptyOrMissing) {
  TempDir dir;
  EXPECT_TRUE(pathExists(dir.str()));
  EXPECT_TRUE(pathExists(dir.write("a.txt", "x")));
  EXPECT_FALSE(pathExists(dir.file("nope")));
  EXPECT_FALSE(pathExists(""));
}

TEST(TextWriter, WritesCrLfForEveryLineFeed) {
  TempDir dir;
  TTextWriter writer;
  ASSERT_TRUE(writer.open(dir.file("out.txt")));
  writer.write("a\nb");
  // A CR already in the text is kept and the LF still gains its own, so "c\r\n" reaches the disk
  // as "c\r\r\n".
  writer.write("\n\nc\r\n");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(readBytes(dir.file("out.txt")), "a\r\nb\r\n\r\nc\r\r\n");
}

TEST(TextWriter, MissingDirectoryFailsToOpen) {
  TempDir dir;
  TTextWriter writer;
  EXPECT_FALSE(writer.open(dir.file("no/such/dir/out.txt")));
  EXPECT_FALSE(writer.open(""));
}

#ifndef _WIN32
TEST(TextWriter, AFileThatCannotBeWrittenCompletelyIsRemoved) {
  // A file size limit makes writes fail part way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the oversized write return an error that
  // the writer can record.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  TempDir dir;
  TTextWriter writer;
  const bool opened = writer.open(dir.file("big.txt"));
  // These 100000 bytes stay below the writer's 262144-byte chunk, so they wait in the buffer and
  // first meet the 4096-byte limit inside close().
  writer.write(std::string(100000, 'x'));
  const bool closed = writer.close();
  // Limit and signal handler are process-wide, so they are restored before the results are
  // checked; an ASSERT on open would return early and leave them changed.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(pathExists(dir.file("big.txt")));
}

TEST(TextWriter, ReportsAFullDiskAtClose) {
  if (!pathExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TTextWriter writer;
  ASSERT_TRUE(writer.open("/dev/full"));
  // Again less than one chunk (65536 bytes), so the device refuses them during close(), not here.
  writer.write(std::string(1 << 16, 'x'));
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(pathExists("/dev/full"));  // only regular files are cleaned up
}
#endif
