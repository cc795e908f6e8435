// Reading by the line rule: every byte arrives, nothing blocks, and a reason for what was not read.
#include "base/reading.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#endif

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "temp_dir.h"

// Writes small files into a temporary folder, reads them back and compares both the text and the
// reason given when nothing could be read. Most cases go through readTextFile, which throws, or
// readTextFileWithStatus, which reports a TReadStatus. The cases that need a FIFO, a device or
// file permissions are built only off Windows. The last test runs toSettingsText on what
// readTextFile returned, the order it relies on.
TEST(ReadTextFile, AppliesTheLineReadingRule) {
  struct Case { const char* name; std::string bytes; std::string want; };
  // The CR drop is a single pass that runs before the final break is added: "a\r\r\n" loses one CR
  // and keeps the other, and "a\rb\r" keeps its last CR although an LF then follows it.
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
    EXPECT_EQ(readTextFile(dir.write("f.txt", c.bytes)), c.want);
  }
}

TEST(ReadTextFile, EmptyPathReadsNothingAndMissingFileRaises) {
  // The status functions call an empty path missing, but readTextFile returns an empty text for it
  // instead of throwing.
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
  // Erasing every CR gives the right answer only because each one here stands before an LF.
  std::erase(want, '\r');
  TempDir dir;
  EXPECT_EQ(readTextFile(dir.write("big.txt", bytes)), want);
}

TEST(ReadTextFile, ReadsOnlyRegularFilesAndSaysWhyNot) {
  TempDir dir;
  // Starts non-empty to show that a failed read clears the text.
  std::string text = "left over";
  EXPECT_EQ(readTextFileWithStatus(dir.file("missing.txt"), text), TReadStatus::missing);
  EXPECT_EQ(text, "");
  EXPECT_EQ(readTextFileWithStatus(dir.file("missing/below.txt"), text), TReadStatus::missing);
  EXPECT_EQ(readTextFileWithStatus(dir.str(), text), TReadStatus::notRegular);
  EXPECT_EQ(readTextFileWithStatus(dir.write("a.txt", "x"), text), TReadStatus::read);
  EXPECT_EQ(text, "x\n");
  struct Case { std::string path; const char* message; };
  const Case cases[] = {
      {dir.file("missing.cfg"), "file_not_exists: "},
      {dir.str(), "file_not_regular: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      readTextFile(c.path);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const CmtException& e) {
      EXPECT_EQ(e.getMessage(), c.message + c.path);
    }
  }
}

#ifndef _WIN32
TEST(ReadTextFile, NeverBlocksOnAPipeOrReadsADeviceForever) {
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  // Nobody writes to this FIFO, so a plain blocking open would hang the test; its kind is looked
  // up before any open.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string text;
  EXPECT_EQ(readTextFileWithStatus(fifo, text), TReadStatus::notRegular);
  EXPECT_EQ(readTextFileWithStatus("/dev/zero", text), TReadStatus::notRegular);
  EXPECT_FALSE(readTextFileIfPresent(fifo, text));
  EXPECT_THROW(readTextFile("/dev/zero"), CmtException);
}

TEST(ReadTextFile, AFileLargerThanAProcessOfThisWidthHoldsIsTooLargeNotCutShort) {
  if (sizeof(size_t) > 4) GTEST_SKIP() << "a 64-bit process holds any file a test can make";
  TempDir dir;
  const std::string path = dir.write("huge.txt", "");
  std::error_code error;
  // 3 GiB is 3221225472 bytes: it still fits a 32-bit size_t but exceeds half its range,
  // 2147483647, which is the most a text may hold there.
  std::filesystem::resize_file(path, 3ull << 30, error);  // sparse: no disk space taken
  if (error) GTEST_SKIP() << "no sparse 3 GiB file here: " << error.message();
  std::string text;
  EXPECT_EQ(readTextFileWithStatus(path, text), TReadStatus::tooLarge);
  EXPECT_TRUE(text.empty());
  EXPECT_THROW(readTextFile(path), CmtException);
}

TEST(ReadTextFile, AFileWithoutReadPermissionIsNotReadableRatherThanMissing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; the hostile tests check this as another user";
  TempDir dir;
  const std::string path = dir.write("secret.txt", "x");
  // Without permissions the file can still be found by name, so the refusal comes from opening it
  // and must not be reported as missing.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  std::string text;
  EXPECT_EQ(readTextFileWithStatus(path, text), TReadStatus::notReadable);
}
#endif

TEST(SettingsText, SkipsAByteOrderMarkAndEndsLinesAtALoneCr) {
  struct Case { const char* name; std::string bytes; std::string want; };
  // In "cr only" the reader first adds an LF after the last CR, then that CR becomes an LF too,
  // hence the empty line at the end.
  const Case cases[] = {
      {"bom", "\xEF\xBB\xBF" "a=1\r\nb=2", "a=1\nb=2\n"},
      {"bom only at the start", "a=\xEF\xBB\xBF", "a=\xEF\xBB\xBF\n"},
      {"cr only", "a=1\rb=2\r", "a=1\nb=2\n\n"},
      {"crlf unchanged", "a=1\r\nb=2\r\n", "a=1\nb=2\n"},
      {"empty", "", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = readTextFile(dir.write("s.cfg", c.bytes));
    toSettingsText(text);
    EXPECT_EQ(text, c.want);
  }
}
