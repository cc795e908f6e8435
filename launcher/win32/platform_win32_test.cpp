// Tests of the Win32 platform operations against the real registry and file system (run under
// Wine by launcher/tests/run_wine_tests.sh).
#include "platform_win32.h"

#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "launch.h"
#include "win_handles.h"

namespace {

// The tests create this key without subkeys, which the registry delete calls require.
const wchar_t kScratchKey[] = L"SOFTWARE\\TxLauncherTest";

// A scratch key under HKLM\SOFTWARE in one registry view, removed at the end.
class TScratchKey {
 public:
  // Creating the key under HKLM needs rights the user may lack, so failure is recorded in ok_ and
  // the tests skip instead of failing.
  explicit TScratchKey(REGSAM view) : view_(view) {
    ok_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kScratchKey, 0, nullptr, 0,
                          KEY_ALL_ACCESS | view, nullptr, key_.out(), nullptr) == ERROR_SUCCESS;
  }
  ~TScratchKey() {
    // Closed before the delete, since a deleted key lingers until its last handle is closed. view_
    // then directs the delete to the view the key was created in.
    key_.reset();
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kScratchKey, view_, 0);
  }
  bool ok() const { return ok_; }
  // Takes an explicit byte count, so a test can store what setText cannot: unterminated text, or
  // no bytes at all.
  void set(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    RegSetValueExW(key_.get(), name, 0, type, static_cast<const BYTE*>(data), bytes);
  }
  void setText(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    set(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  REGSAM view_;
  TRegKey key_;
  bool ok_ = false;
};

// GetTempPathW ends its result with a backslash, so the name is appended directly.
std::wstring TempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// Binary mode keeps "\r\n" as given. fclose stands first in the return expression so that the file
// is closed even after a short write.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

TEST(Win32Registry, ReadsStringsAsStoredAndRefusesOtherTypes) {
  // The same view as the L"WIN32" passed to readRegString below; otherwise the values would not be
  // found.
  TScratchKey key(KEY_WOW64_32KEY);
  if (!key.ok()) GTEST_SKIP() << "no write access to HKLM\\SOFTWARE";
  key.setText(L"Plain", L"C:\\Program Files\\Tx\\");
  key.setText(L"Expand", L"%SystemRoot%\\java", REG_EXPAND_SZ);
  key.set(L"Empty", REG_SZ, L"", 0);
  // Three characters and no NUL, stored as 6 bytes; the reader has to stop at the stored size.
  const wchar_t unterminated[] = {L'1', L'.', L'8'};
  key.set(L"Unterminated", REG_SZ, unterminated, sizeof(unterminated));
  const DWORD number = 8;
  key.set(L"Number", REG_DWORD, &number, sizeof(number));
  key.set(L"Bytes", REG_BINARY, "ab", 2);

  struct Case { const wchar_t* name; bool ok; const wchar_t* value; bool expandable; };
  const Case cases[] = {
      {L"Plain", true, L"C:\\Program Files\\Tx\\", false},
      {L"Expand", true, L"%SystemRoot%\\java", true},  // the launch expands it
      {L"Empty", true, L"", false},
      {L"Unterminated", true, L"1.8", false},
      {L"Missing", true, L"", false},
      {L"Number", false, L"", false},
      {L"Bytes", false, L"", false},
  };
  TWin32Ops ops;
  for (const Case& c : cases) {
    // The trace message is narrow, and the names are plain ASCII, so copying them character by
    // character is enough.
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    // Starts with stale content, so the cases with an empty expected value prove that
    // readRegString clears it, even when it refuses the type.
    TRegString value{L"stale", true};
    std::wstring error;
    EXPECT_EQ(ops.readRegString(L"WIN32", L"HKLM", kScratchKey, c.name, value, error), c.ok);
    EXPECT_EQ(value.text, c.value);
    EXPECT_EQ(value.expandable, c.expandable);
    EXPECT_EQ(error.empty(), c.ok);
  }
  TRegString value;
  std::wstring error;
  // A missing key is reported like a missing value: success with empty text.
  EXPECT_TRUE(ops.readRegString(L"WIN32", L"HKLM", L"SOFTWARE\\TxLauncherTest\\NoSuchKey",
                                L"Plain", value, error));
  EXPECT_EQ(value.text, L"");

  // As the launch takes it: expanded.
  std::wstring expanded;
  ASSERT_TRUE(ReadRegStringAnyView(ops, L"HKLM", kScratchKey, L"Expand", expanded, error));
  EXPECT_EQ(expanded, ops.expandEnvironment(L"%SystemRoot%") + L"\\java");
  // No percent sign is left, so the comparison above did not pass merely because both sides stayed
  // unexpanded.
  EXPECT_EQ(expanded.find(L'%'), std::wstring::npos);
}

TEST(Win32Ops, ExpandsEnvironmentVariables) {
  // Used twice in one case, it expands to 1200 characters, which forces a buffer sized from the
  // first call's answer.
  const std::wstring longValue(600, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(L"TXL_TEST_ROOT", L"C:\\Apps"));
  ASSERT_TRUE(SetEnvironmentVariableW(L"TXL_TEST_LONG", longValue.c_str()));
  // Removed in case the environment already has it: an unknown variable must stay in the text,
  // percent signs included.
  SetEnvironmentVariableW(L"TXL_TEST_UNSET", nullptr);
  struct Case { std::wstring in; std::wstring want; };
  const Case cases[] = {
      {L"%TXL_TEST_ROOT%\\jre 8", L"C:\\Apps\\jre 8"},
      {L"%TXL_TEST_UNSET%\\jre", L"%TXL_TEST_UNSET%\\jre"},
      {L"%TXL_TEST_LONG%%TXL_TEST_LONG%", longValue + longValue},  // longer than MAX_PATH
      {L"C:\\100%", L"C:\\100%"},
      {L"", L""},
  };
  TWin32Ops ops;
  for (const Case& c : cases) {
    EXPECT_EQ(ops.expandEnvironment(c.in), c.want);
  }
  // The environment belongs to the whole process, so later tests would see these variables.
  SetEnvironmentVariableW(L"TXL_TEST_ROOT", nullptr);
  SetEnvironmentVariableW(L"TXL_TEST_LONG", nullptr);
}

TEST(Win32Registry, KeepsTheTwoViewsApart) {
  TScratchKey view32(KEY_WOW64_32KEY);
  TScratchKey view64(KEY_WOW64_64KEY);
  if (!view32.ok() || !view64.ok()) GTEST_SKIP() << "no write access to HKLM\\SOFTWARE";
  view32.setText(L"Both", L"from 32");
  view64.setText(L"Both", L"from 64");
  view64.setText(L"Only64", L"C:\\Tx64");

  // "Only64" read through WIN32 must come back empty: readRegString does not fall back to the
  // other view by itself.
  struct Case { const wchar_t* view; const wchar_t* name; const wchar_t* want; };
  const Case cases[] = {
      {L"WIN32", L"Both", L"from 32"},
      {L"WIN64", L"Both", L"from 64"},
      {L"WIN32", L"Only64", L""},
      {L"WIN64", L"Only64", L"C:\\Tx64"},
  };
  TWin32Ops ops;
  for (const Case& c : cases) {
    TRegString value;
    std::wstring error;
    EXPECT_TRUE(ops.readRegString(c.view, L"HKLM", kScratchKey, c.name, value, error));
    EXPECT_EQ(value.text, c.want);
  }

  std::wstring value;
  std::wstring error;
  // Unlike readRegString, this helper is given no view. It must find a value present just in the
  // 64-bit view, and take the 32-bit one when both have it.
  ASSERT_TRUE(ReadRegStringAnyView(ops, L"HKLM", kScratchKey, L"Only64", value, error));
  EXPECT_EQ(value, L"C:\\Tx64");
  ASSERT_TRUE(ReadRegStringAnyView(ops, L"HKLM", kScratchKey, L"Both", value, error));
  EXPECT_EQ(value, L"from 32");
}

// The scratch key is made under HKEY_CURRENT_USER alone, so finding "user" shows which root was
// opened. The HKLM case expects nothing, which relies on the other tests having removed their keys
// there.
TEST(Win32Registry, RootNamesSelectTheHive) {
  TRegKey key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  const std::wstring text = L"user";
  RegSetValueExW(key.get(), L"Where", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  key.reset();
  struct Case { const wchar_t* root; const wchar_t* want; };
  const Case cases[] = {{L"HKCU", L"user"}, {L"HKLM", L""}, {L"OTHER", L"user"}};
  TWin32Ops ops;
  for (const Case& c : cases) {
    TRegString value;
    std::wstring error;
    EXPECT_TRUE(ops.readRegString(L"WIN64", c.root, kScratchKey, L"Where", value, error));
    EXPECT_EQ(value.text, c.want);
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, kScratchKey);
}

TEST(Win32Ops, ReadsTextFilesInTextMode) {
  TWin32Ops ops;
  const std::wstring path = TempPath(L"txl-version-test.txt");
  // The file holds 307 bytes; text mode turns each "\r\n" into "\n", so 305 are read.
  ASSERT_TRUE(WriteBytes(path, "1.0\r\n" + std::string(300, 'x') + "\r\n"));
  std::string bytes;
  const auto collect = [&bytes](std::string_view part) { bytes += part; };
  ASSERT_TRUE(ops.readTextFile(path, collect));
  EXPECT_EQ(bytes, "1.0\n" + std::string(300, 'x') + "\n");
  // The last line is 301 bytes with its newline, yet just the final 47 are expected: LastTextLine
  // works in pieces and returns the last piece of a long line, not the whole line.
  EXPECT_EQ(LastTextLine(bytes, kVersionPieceBytes), std::string(46, 'x') + "\n");
  EXPECT_EQ(ops.ansiToWide("2.4.1\n"), L"2.4.1\n");

  EXPECT_TRUE(ops.fileOpens(path));
  // The C runtime's open files do not permit deletion, so this success also shows that
  // readTextFile and fileOpens closed theirs. The calls after it check that a missing file is
  // reported as false.
  EXPECT_TRUE(ops.deleteFile(path));
  EXPECT_FALSE(ops.fileOpens(path));
  EXPECT_FALSE(ops.deleteFile(path));
  EXPECT_FALSE(ops.readTextFile(path, collect));
}

TEST(Win32Ops, FoldersAndTheCurrentDirectory) {
  TWin32Ops ops;
  const std::wstring folder = TempPath(L"txl folder test");
  // The result is not checked because the folder may remain from an earlier run; the write below
  // fails if it is not there.
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\file.txt";
  ASSERT_TRUE(WriteBytes(file, "x"));

  EXPECT_TRUE(ops.directoryExists(folder));
  EXPECT_FALSE(ops.directoryExists(file));
  EXPECT_FALSE(ops.directoryExists(folder + L"\\missing"));

  // The current directory is shared by the whole process. It is restored before the cleanup also
  // because Windows does not remove a directory that is a process's current one.
  wchar_t before[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, before);
  EXPECT_FALSE(ops.setCurrentDir(folder + L"\\missing"));
  ASSERT_TRUE(ops.setCurrentDir(folder));
  wchar_t now[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, now);
  // Trailing delimiters are dropped from both sides, so a final backslash does not matter.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(now), ExcludeTrailingPathDelimiter(folder));
  SetCurrentDirectoryW(before);

  // The file goes first, as RemoveDirectoryW accepts only an empty folder.
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST(Win32Ops, CommonApplicationDataIsAFolder) {
  TWin32Ops ops;
  const std::wstring folder = ops.specialFolder(kCommonAppData);
  EXPECT_FALSE(folder.empty());
  EXPECT_TRUE(ops.directoryExists(folder));
}

TEST(Win32Ops, RunProgramStartsAProgramOrReportsZero) {
  wchar_t system[MAX_PATH] = L"";
  GetSystemDirectoryW(system, MAX_PATH);
  TWin32Ops ops;
  // A nonzero id proves only that the process started; its exit code is not looked at.
  EXPECT_NE(ops.runProgram(std::wstring(system) + L"\\cmd.exe", L" /c exit 0"), 0u);
  // An empty program name must fail and not fall back to taking the program from the command line.
  EXPECT_EQ(ops.runProgram(L"", L" -jar x.jar"), 0u);
  EXPECT_EQ(ops.runProgram(std::wstring(system) + L"\\no-such-program.exe", L""), 0u);
  // Rooted but without a drive, this path is resolved on the current drive, where the test expects
  // no such program.
  EXPECT_EQ(ops.runProgram(L"\\bin\\javaw.exe", L" -Dfile.encoding=UTF-8 -jar \"\\bin\\x.jar\""),
            0u);
}

}  // namespace
