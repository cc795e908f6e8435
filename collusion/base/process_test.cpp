// Windows command lines, read back as the system reads them.
#include "base/process.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

TEST(WindowsCommandLine, QuotesAsCommandLineToArgvWReadsBack) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"plain", u"plain"},
      {u"C:\\dir\\file.pdf", u"C:\\dir\\file.pdf"},
      {u"dir\\", u"dir\\"},
      {u"", u"\"\""},
      {u"with blank", u"\"with blank\""},
      {u"tab\there", u"\"tab\there\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},
      {u"C:\\My Files\\", u"\"C:\\My Files\\\\\""},
      {u"a b\\\\", u"\"a b\\\\\\\\\""},
      {u"\\\\server\\share\\x y.pdf", u"\"\\\\server\\share\\x y.pdf\""},
      {u"\u00E9t\u00E9 \u20AC", u"\"\u00E9t\u00E9 \u20AC\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_TRUE(windowsArgument(argument) == quoted) << std::string(argument.begin(), argument.end());
  }
  EXPECT_TRUE(windowsCommandLine({u"C:\\Program Files\\pdftotext.exe", u"-enc", u"UTF-8", u"a b.pdf", u"-"}) ==
              u"\"C:\\Program Files\\pdftotext.exe\" -enc UTF-8 \"a b.pdf\" -");
}

#ifdef _WIN32
TEST(WindowsCommandLine, WindowsReadsTheArgumentsBack) {
  // CommandLineToArgvW takes the first argument as a program name, in which a backslash escapes
  // nothing, so strings that hold quotes must come after it.
  const std::vector<std::u16string> arguments = {u"C:\\Program Files\\pdftotext.exe",
                                                 u"",
                                                 u"plain",
                                                 u"with blank",
                                                 u"\"",
                                                 u"\\\"",
                                                 u"a\\\\\"b c\\",
                                                 u"C:\\My Files\\",
                                                 u"\\\\server\\share\\",
                                                 u"\u00E9t\u00E9 \u20AC\t\"x\""};
  const std::u16string line = windowsCommandLine(arguments);
  int count = 0;
  // wchar_t has 16 bits on Windows, so the casts here and in the loop view the same UTF-16 units.
  LPWSTR* read = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(static_cast<size_t>(count), arguments.size());
  for (int k = 0; k < count; ++k) {
    EXPECT_TRUE(std::u16string(reinterpret_cast<const char16_t*>(read[k])) == arguments[k]) << k;
  }
  // The pointers and their strings are one block, freed once and after the last comparison.
  LocalFree(read);
}
#endif
