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

class PathKey : public testing::TestWithParam<TNameEncoding> {};

TEST_P(PathKey, SameKeyExactlyWhenTheSystemTakesTwoNamesForOneFile) {
  struct Case { std::string first; std::string second; bool same; };
#ifdef _WIN32
  // A letter in the ANSI code page's bytes.
  const auto ansi = [](const wchar_t* text) {
    char bytes[16] = {};
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, &lost);
    return size > 1 && !lost ? std::string(bytes) : std::string();
  };
  // Names in UTF-8, and "é" and "É" as an ANSI configuration gives them.
  const TScopedNameEncoding names(GetParam());
  const bool utf8 = GetParam() == TNameEncoding::utf8;
  const std::string small = utf8 ? "\xc3\xa9" : ansi(L"\u00e9");
  const std::string capital = utf8 ? "\xc3\x89" : ansi(L"\u00c9");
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
      // Greek and Polish capitals are one name with their small letters too.
      {utf8 ? "\xce\xb1\xc5\x82" : "x", utf8 ? "\xce\x91\xc5\x81" : "X", true},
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

// Elsewhere than on Windows the setting changes nothing: a path is its bytes.
INSTANTIATE_TEST_SUITE_P(Names, PathKey, testing::Values(TNameEncoding::utf8, TNameEncoding::ansi));

TEST(WithoutTrailingSeparators, DropsWhatEndsAFolderButKeepsARoot) {
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"out", "out"},
      {"out/", "out"},
      {"out\\", "out"},
      {"out/\\//", "out"},
      {"a/b\\c", "a/b\\c"},
      {"/", "/"},
      {"//", "/"},
      {"\\", "\\"},
      {"C:\\", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"C:", "C:"},
      {"C:\\out\\", "C:\\out"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutTrailingSeparators(c.in), c.want) << c.in;
}
