// The names Windows takes for one file or for a device, and the keys paths are compared under.
#include "base/paths.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

TEST(WindowsNameForm, OneSeparatorAndNoDotsOrBlanksEndingAComponent) {
  struct Case { std::u16string in; std::u16string want; };
  const Case cases[] = {
      {u"out/b.voc", u"out\\b.voc"},
      {u"b.", u"b"},
      {u"b ", u"b"},
      {u"b. . ", u"b"},
      {u"out. /b", u"out\\b"},
      {u"C:\\dir.\\\u00e9.", u"C:\\dir\\\u00e9"},
      {u".", u"."},
      {u"..\\x.", u"..\\x"},
      {u"./..", u".\\.."},
      {u"a/", u"a\\"},
      {u" .b", u" .b"},  // only the end of a name
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
    EXPECT_EQ(windowsNameForm(c.in), c.want);
  }
}

TEST(WindowsDeviceName, ReservedNamesInAnyFolderCaseOrExtension) {
  const char* devices[] = {"NUL", "nul", "NuL.txt", "out/CON", "out\\aux.tar.gz", "PRN:", "COM1", "com9.log",
                           "LPT1", "x/lpt5.csv", "nul ", "NUL .txt"};
  for (const char* path : devices) EXPECT_TRUE(isWindowsDeviceName(path)) << path;
  const char* files[] = {"", "NULL", "nul~2.txt", "xnul", "COM0", "COM10", "LPT", "nul.d/out.csv", "CONIN", " nul",
                         "out/"};
  for (const char* path : files) EXPECT_FALSE(isWindowsDeviceName(path)) << path;
}

TEST(PathKey, SameKeyExactlyWhenTheSystemTakesTwoNamesForOneFile) {
  struct Case { std::string first; std::string second; bool same; };
#ifdef _WIN32
  // "é" and "É" as this program gets them: bytes of the ANSI code page.
  const auto ansi = [](const wchar_t* text) {
    char bytes[16] = {};
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, &lost);
    return size > 1 && !lost ? std::string(bytes) : std::string();
  };
  const std::string small = ansi(L"\u00e9");
  const std::string capital = ansi(L"\u00c9");
  if (small.empty() || capital.empty()) GTEST_SKIP() << "no \u00e9 in this ANSI code page";
  const Case cases[] = {
      {"out\\" + small + ".voc", "OUT/" + capital + ".VOC", true},
      {"b", "b.", true},
      {"b ", "b", true},
      {"dir. /b", "dir\\b", true},
      {"a.voc", "b.voc", false},
      {"b", "b~2", false},
      {"..\\b", "b", false},
      {small, "e", false},
  };
#else
  const Case cases[] = {
      {"out/b", "out/b", true},
      {"out/B", "out/b", false},
      {"b.", "b", false},
      {"out\\b", "out/b", false},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " | " + c.second);
    EXPECT_EQ(pathKey(c.first) == pathKey(c.second), c.same);
  }
}
