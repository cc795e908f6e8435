// The system's calls on Windows: every name reaches the system in UTF-16 through the wide calls,
// converted from the name encoding (UTF-8, or the ANSI code page for a configuration written in it).
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "base/fileio.h"
#include "base/memory.h"
#include "base/paths.h"
#include "base/system.h"
#include "base/terminal.h"

// --- Names --------------------------------------------------------------------------------------

namespace {

UINT codePage() { return nameEncoding() == TNameEncoding::utf8 ? CP_UTF8 : CP_ACP; }

std::wstring wideOf(const std::string& text, UINT page) {
  if (text.empty()) return std::wstring();
  // No flags: a byte the code page lacks maps as the system's narrow calls map it, and malformed
  // UTF-8 becomes U+FFFD, rather than the whole name being refused.
  const int size = static_cast<int>(text.size());
  const int chars = MultiByteToWideChar(page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
  if (chars > 0) MultiByteToWideChar(page, 0, text.data(), size, wide.data(), chars);
  return wide;
}

std::string narrowOf(const wchar_t* wide, int size, UINT page, DWORD flags, BOOL* lost) {
  if (size == 0) return std::string();
  const int bytes = WideCharToMultiByte(page, flags, wide, size, nullptr, 0, nullptr, lost);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(page, flags, wide, size, out.data(), bytes, nullptr, lost);
  return out;
}

std::string utf8Of(const std::wstring& text) {
  return narrowOf(text.data(), static_cast<int>(text.size()), CP_UTF8, 0, nullptr);
}

}  // namespace

std::wstring systemWideName(const std::string& path) { return wideOf(path, codePage()); }

std::string nameFromSystem(const wchar_t* name, bool exact) {
  const int size = static_cast<int>(std::wcslen(name));
  std::string narrow;
  BOOL lost = FALSE;
  if (codePage() == CP_UTF8) {
    // A lone surrogate, which no UTF-8 spells, comes back as U+FFFD.
    narrow = narrowOf(name, size, CP_UTF8, 0, nullptr);
  } else {
    narrow = narrowOf(name, size, CP_ACP, WC_NO_BEST_FIT_CHARS, &lost);
    // Some code pages refuse the flag: their conversion is checked by going back.
    if (narrow.empty()) narrow = narrowOf(name, size, CP_ACP, 0, nullptr);
  }
  if (!exact) return narrow;
  return !lost && wideOf(narrow, codePage()) == name ? narrow : std::string();
}

std::string ansiInNameEncoding(const std::string& text) {
  return nameEncoding() == TNameEncoding::utf8 ? utf8Of(wideOf(text, CP_ACP)) : text;
}

std::string utf8Name(const std::string& path) {
  return nameEncoding() == TNameEncoding::utf8 ? path : utf8Of(wideOf(path, CP_ACP));
}

std::string pathKey(const std::string& path) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");
  const std::wstring wide = systemWideName(path);
  std::u16string form =
      windowsNameForm(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
  if (!form.empty()) {
    // The invariant upper case without linguistic rules maps one code unit to one, as the file
    // system's own case table does: "é" and "É" are one name, in every language the user chose.
    wchar_t* letters = reinterpret_cast<wchar_t*>(form.data());
    const int size = static_cast<int>(form.size());
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, letters, size, letters, size) != size) {
      // Not expected; ASCII at least is then still compared without case.
      for (char16_t& c : form) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      }
    }
  }
  return utf8Of(std::wstring(form.begin(), form.end()));
}

// --- Files ------------------------------------------------------------------------------------------

namespace {

TNode nodeFrom(const struct _stat64& status) {
  TNode node;
  if (S_ISREG(status.st_mode)) {
    node.kind = TNodeKind::regular;
    node.size = static_cast<uint64_t>(status.st_size);
  } else if (S_ISDIR(status.st_mode)) {
    node.kind = TNodeKind::folder;
  } else if (S_ISCHR(status.st_mode)) {
    node.kind = TNodeKind::device;
  } else {
    node.kind = TNodeKind::other;
  }
  return node;
}

TNode absentNode() {
  TNode node;
  node.error = errno;
  return node;
}

}  // namespace

TNode nodeAt(const std::string& path) {
  // The system takes these names for its devices in any folder, and its status query does not tell.
  if (isWindowsDeviceName(path)) {
    TNode device;
    device.kind = TNodeKind::device;
    return device;
  }
  struct _stat64 status {};
  return ::_wstat64(systemWideName(withoutTrailingSeparators(path)).c_str(), &status) == 0 ? nodeFrom(status)
                                                                                             : absentNode();
}

std::FILE* openForReading(const std::string& path) { return ::_wfopen(systemWideName(path).c_str(), L"rb"); }

TNode nodeOf(std::FILE* file) {
  struct _stat64 status {};
  return ::_fstat64(_fileno(file), &status) == 0 ? nodeFrom(status) : absentNode();
}

long readOutputBack(TOutputFile file, uint64_t offset, char* data, size_t size) {
  if (::_lseeki64(file, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
  return ::_read(file, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}

unsigned long processNumber() {
  static const unsigned long number = static_cast<unsigned long>(_getpid());
  return number;
}

// --- Output files -------------------------------------------------------------------------------

// Every call takes the name in the same wide form, so that a file one of them could create the
// others can rename and remove: the narrow calls refuse long names that fopen accepts under Wine.
TOutputFile TOutputFileSystem::createNew(const std::string& path, bool& exists) {
  exists = false;
  const int descriptor = ::_wopen(systemWideName(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                  _S_IREAD | _S_IWRITE);
  if (descriptor < 0) exists = errno == EEXIST;
  return descriptor < 0 ? kNoOutputFile : descriptor;
}

TOutputFile TOutputFileSystem::openDevice(const std::string& path) {
  const int descriptor = ::_wopen(systemWideName(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (descriptor < 0) return kNoOutputFile;
  // A pipe waits for its reader.
  if (GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor))) == FILE_TYPE_PIPE) {
    ::_close(descriptor);
    return kNoOutputFile;
  }
  return descriptor;
}

bool TOutputFileSystem::write(TOutputFile file, const char* data, size_t size) {
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(std::min<size_t>(size, 1u << 30));
    const int written = ::_write(file, data, piece);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool TOutputFileSystem::close(TOutputFile file) { return ::_close(file) == 0; }

bool TOutputFileSystem::rename(const std::string& from, const std::string& to) {
  // The C library's rename refuses to replace an existing file here.
  return MoveFileExW(systemWideName(from).c_str(), systemWideName(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool TOutputFileSystem::remove(const std::string& path) { return DeleteFileW(systemWideName(path).c_str()) != 0; }

TOutputFolder::TOutputFolder(std::string prefix, bool) : folderPrefix(std::move(prefix)) {}

TOutputFolder::~TOutputFolder() = default;

// Windows has no files without a name: writers go through named temporaries.
TOutputFile TOutputFileSystem::openUnnamed(const TOutputFolder&, bool& unsupported) {
  unsupported = true;
  return kNoOutputFile;
}

TOutputFileSystem::TLinkResult TOutputFileSystem::link(TOutputFile, const TOutputFolder&, const std::string&) {
  return TLinkResult::failed;
}

// --- Folders ------------------------------------------------------------------------------------

bool listFolder(const std::string& path, bool, std::vector<TFolderEntry>& entries) {
  WIN32_FIND_DATAW data{};
  // The short name comes with the standard information: it reaches a name the code page cannot spell.
  const HANDLE find = FindFirstFileExW((systemWideName(path) + L"\\*").c_str(), FindExInfoStandard, &data,
                                       FindExSearchNameMatch, nullptr, 0);
  // A drive's empty root has not even "." in it.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view longName = data.cFileName;
    if (longName == L"." || longName == L"..") continue;
    const DWORD attributes = data.dwFileAttributes;
    // Junctions and links to folders are never walked into; devices are no documents.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) continue;
    const std::string shown = nameFromSystem(data.cFileName, false);
    std::string reachable = nameFromSystem(data.cFileName, true);
    if (reachable.empty() && data.cAlternateFileName[0] != L'\0') {
      reachable = nameFromSystem(data.cAlternateFileName, true);
    }
    // Listed all the same: reading it then names it, rather than the walk passing it over unsaid.
    if (reachable.empty()) reachable = shown;
    if (shown.empty()) continue;
    entries.push_back({reachable, shown, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &data));
  const bool listed = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return listed;
}

// --- Memory -------------------------------------------------------------------------------------

uint64_t systemAvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  // ullAvailVirtual is what is left of this process's own address space: the bound at 32 bits.
  return std::min<uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
}

// --- Console ------------------------------------------------------------------------------------

bool isTerminal(std::FILE* stream) { return stream != nullptr && _isatty(_fileno(stream)) != 0; }

namespace {
// The console stream writes to, or none when it writes to a file or pipe.
HANDLE consoleOf(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}
}  // namespace

void writeToStream(std::FILE* stream, std::string_view text) {
  const HANDLE console = consoleOf(stream);
  if (console == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    return;
  }
  // What the C library still holds goes first.
  std::fflush(stream);
  const std::wstring wide = systemWideName(std::string(text));
  DWORD written = 0;
  for (size_t at = 0; at < wide.size(); at += written) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 1u << 14));
    if (!WriteConsoleW(console, wide.data() + at, piece, &written, nullptr) || written == 0) return;
  }
}

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int k = 1; k < count; ++k) arguments.push_back(utf8Of(wide[k]));
  LocalFree(wide);
  return arguments;
}

#endif
