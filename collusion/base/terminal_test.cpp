// Escaping what reaches a terminal: controls shown, everything else left alone.
#include "base/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(EscapeControls, ShowsControlBytesAndKeepsEverythingElse) {
  using namespace std::string_literals;
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"", ""},
      {"out/reports/a.txt.b.txt", "out/reports/a.txt.b.txt"},
      {"C:\\study\\essay~2.voc", "C:\\study\\essay~2.voc"},  // a backslash stays as it is
      {"a\x1b[2Jb", "a\\x1b[2Jb"},                              // clear screen
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},               // window title
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"nul\0end"s, "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"\x1f \x20", "\\x1f  "},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // UTF-8 letters stay
      {"\xc2\x9b" "2J \xc2\x80 \xc2\xa0", "\\xc2\\x9b2J \\xc2\\x80 \xc2\xa0"},  // C1 in UTF-8, not NBSP
      // Not UTF-8 (Windows-1252): 0x80-0x9F are letters such as the euro sign.
      {"\x80 \x9b \xc2\x9b \xff", "\x80 \x9b \xc2\x9b \xff"},
      {"\xe9\x1b", "\xe9\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escapeControls(c.in), c.want);
  }
}

TEST(IsTerminal, AFileIsNone) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) GTEST_SKIP() << "no temporary file";
  EXPECT_FALSE(isTerminal(file));
  std::fclose(file);
  EXPECT_FALSE(isTerminal(nullptr));
}
