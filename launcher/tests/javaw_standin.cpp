// Stand-in for the Java runtime in the launcher's end-to-end tests: records how it was started,
// then, after a delay, creates the start signal as the Java application would.
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  // The conversion call reports failure for a length of zero, so empty text is answered here.
  if (text.empty()) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  // Share mode 0 keeps other programs from opening the file until it is closed, so a poll cannot
  // open the signal half written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                            nullptr);
  // The close comes first because the && would skip it after a failed write and leave the handle
  // open.
  return CloseHandle(file) && ok && written == bytes.size();
}

std::wstring Env(const wchar_t* name) {
  wchar_t value[64] = L"";
  const DWORD got = GetEnvironmentVariableW(name, value, 64);
  // A value of 64 characters or more does not fit; the call then returns the size it needs, and
  // the variable counts as unset.
  return got > 0 && got < 64 ? value : L"";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t module[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring record = module;
  record = record.substr(0, record.find_last_of(L'\\') + 1) + L"javaw-record.txt";

  wchar_t data[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, data);
  const std::wstring folder = std::wstring(data) + L"\\Tessarinox";
  const std::wstring signal = folder + L"\\tx-start.txt";

  wchar_t cwd[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, cwd);
  // Looked up before this program creates the signal itself, so "yes" means that the launcher left
  // an old one in place.
  const bool stale = GetFileAttributesW(signal.c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::string text = "commandline=" + Utf8(GetCommandLineW()) + "\n" +
                           "directory=" + Utf8(cwd) + "\n" +
                           "signal-at-start=" + (stale ? "yes" : "no") + "\n";
  if (!WriteWhole(record, text)) return 2;

  const std::wstring delay = Env(L"TXL_SIGNAL_DELAY_MS");
  // Text that is not a number converts to 0 and signals without delay; only an unset or empty
  // variable gives three seconds.
  Sleep(delay.empty() ? 3000 : static_cast<DWORD>(_wtoi(delay.c_str())));
  // The result is ignored because the folder may already exist; if it cannot be made, the write
  // below fails and returns 3.
  CreateDirectoryW(folder.c_str(), nullptr);
  return WriteWhole(signal, "started\r\n") ? 0 : 3;
}
