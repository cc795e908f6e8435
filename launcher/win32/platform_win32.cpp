// Win32 implementation of the launch's platform operations.
#include "platform_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "win_handles.h"

namespace {

// The flag picks the 32-bit or 64-bit registry view whatever the bitness of this process. A name
// other than these two exact spellings, such as an empty one, gets the process's default view.
REGSAM ViewAccess(const std::wstring& view) {
  if (view == L"WIN32") return KEY_READ | KEY_WOW64_32KEY;
  if (view == L"WIN64") return KEY_READ | KEY_WOW64_64KEY;
  return KEY_READ;
}

HKEY RootKey(const std::wstring& root) {
  if (root == L"HKLM") return HKEY_LOCAL_MACHINE;
  return HKEY_CURRENT_USER;  // also the default root for unknown names
}

}  // namespace

bool TWin32Ops::readRegString(const std::wstring& view, const std::wstring& root,
                              const std::wstring& key, const std::wstring& name,
                              TRegString& value, std::wstring& error) {
  // Cleared first, so a missing key or value returns true with empty text instead of the caller's
  // earlier content.
  value = TRegString{};
  TRegKey opened;
  // A key that cannot be opened, whether absent or denied, counts as an absent value: true, with
  // error left untouched.
  if (RegOpenKeyExW(RootKey(root), key.c_str(), 0, ViewAccess(view), opened.out()) !=
      ERROR_SUCCESS) {
    return true;
  }
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return true;  // no such value
  }
  // A wrong type is what makes this method return false; other failures read as an absent value.
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    error = L"Invalid data type for '" + name + L"'";
    return false;
  }
  // The value may grow between the two queries; ask again with the size it has now.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // One spare zero element is kept out of the size offered to the query. An unterminated "1.8"
    // of 6 bytes gives 4 elements and got = 6; a value of 0 bytes still gives a valid buffer.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    const LONG rc = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (rc == ERROR_MORE_DATA) {
      size = got;
      continue;
    }
    if (rc != ERROR_SUCCESS) return true;
    // Checked again because the value may have been replaced with another type since the first
    // query.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      error = L"Invalid data type for '" + name + L"'";
      return false;
    }
    // Stored strings need not be terminated, and may hold several.
    const std::size_t chars = got / sizeof(wchar_t);
    // Stops at the first NUL or at the end of the data, so "1.8" has length 3 whether stored in 6
    // bytes or, terminated, in 8.
    std::size_t length = 0;
    while (length < chars && buffer[length] != L'\0') ++length;
    value.text.assign(buffer.data(), length);
    value.expandable = type == REG_EXPAND_SZ;
    return true;
  }
  // Still growing after four tries: value is still empty, as if absent.
  return true;
}

std::wstring TWin32Ops::expandEnvironment(const std::wstring& text) {
  // Sizes count the final NUL; a variable may grow between the two calls.
  DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  // A size of 0 means the call failed; the loop is skipped and the text comes back unexpanded.
  for (int attempt = 0; attempt < 4 && size > 0; ++attempt) {
    std::wstring expanded(size, L'\0');
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
    if (needed == 0) break;
    // needed includes the NUL: for "C:\Apps" it is 8, and 7 characters are kept.
    if (needed <= size) {
      expanded.resize(needed - 1);
      return expanded;
    }
    size = needed;
  }
  return text;
}

std::wstring TWin32Ops::specialFolder(int folder) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_DEFAULT, path);
  path[MAX_PATH - 1] = L'\0';
  return path;
}

unsigned long TWin32Ops::runProgram(const std::wstring& app, const std::wstring& commandLine) {
  // CreateProcessW may write into its command line.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // The command line is passed as given, without app put in front. The null directory makes the
  // child start in our current directory, so an earlier setCurrentDir decides where it runs.
  if (!CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &info)) {
    return 0;
  }
  // We never wait for the process.
  TKernelHandle process(info.hProcess);
  // Both handles close on return, which does not end the process; the caller keeps just its id.
  TKernelHandle thread(info.hThread);
  return info.dwProcessId;
}

bool TWin32Ops::directoryExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // A link: what counts is its target.
  TFileHandle target(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                 FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // Backup semantics are what let CreateFileW open a directory, and access 0 is enough to query
  // attributes. A link whose target is gone fails to open and gives false.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!target || !GetFileInformationByHandle(target.get(), &info)) return false;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool TWin32Ops::readTextFile(const std::wstring& path,
                             const std::function<void(std::string_view)>& consume) {
  TStdFile file(_wfopen(path.c_str(), L"rt"));
  if (!file) return false;
  char buffer[4096];
  std::size_t got = 0;
  // A piece may end in the middle of a line, and its view points into the reused buffer, so
  // consume must copy what it keeps. An empty file gives no call and still returns true.
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
    consume(std::string_view(buffer, got));
  }
  return true;
}

std::wstring TWin32Ops::ansiToWide(const std::string& bytes) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty input is answered here.
  if (bytes.empty()) return L"";
  const int size = static_cast<int>(bytes.size());
  const int chars = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (chars <= 0) return L"";
  std::wstring wide(static_cast<std::size_t>(chars), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), chars);
  return wide;
}

bool TWin32Ops::setCurrentDir(const std::wstring& path) {
  return SetCurrentDirectoryW(path.c_str()) != 0;
}

bool TWin32Ops::fileOpens(const std::wstring& path) {
  TStdFile file(_wfopen(path.c_str(), L"rt"));
  return static_cast<bool>(file);
}

bool TWin32Ops::deleteFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

void TWin32Ops::sleep(unsigned milliseconds) { Sleep(milliseconds); }
