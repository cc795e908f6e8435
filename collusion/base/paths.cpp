// Joining, naming and comparing paths.
#include "base/paths.h"

#include <algorithm>
#include <atomic>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#endif

std::string joinPath(const std::string& directory, const std::string& name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path += directory;
  path += kPathSeparator;
  path += name;
  return path;
}

std::string nameBeforeLastDot(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string numberedPath(const std::string& path, int number) {
  const size_t separator = path.find_last_of("/\\");
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  return path.substr(0, dot) + "~" + std::to_string(number) + path.substr(dot);
}

std::u16string windowsNameForm(std::u16string_view path) {
  std::u16string form;
  form.reserve(path.size());
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(path.find_first_of(u"/\\", start), path.size());
    std::u16string_view component = path.substr(start, end - start);
    const size_t kept = component.find_last_not_of(u". ");
    // "." and ".." mean what they say; only a name loses its trailing dots and blanks.
    if (kept != std::u16string_view::npos) component = component.substr(0, kept + 1);
    form += component;
    if (end == path.size()) return form;
    form += u'\\';
    start = end + 1;
  }
}

bool isWindowsDeviceName(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  name = name.substr(0, name.find_first_of(".:"));
  const size_t kept = name.find_last_not_of(' ');
  name = kept == std::string_view::npos ? std::string_view() : name.substr(0, kept + 1);
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "NUL" || upper == "CON" || upper == "AUX" || upper == "PRN") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

namespace {
std::atomic<TNameEncoding> currentNameEncoding{TNameEncoding::utf8};

bool isSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

TNameEncoding nameEncoding() { return currentNameEncoding.load(); }

TScopedNameEncoding::TScopedNameEncoding(TNameEncoding encoding) : previous(currentNameEncoding.exchange(encoding)) {}

TScopedNameEncoding::~TScopedNameEncoding() { currentNameEncoding.store(previous); }

std::string withoutTrailingSeparators(std::string path) {
  size_t keep = path.size();
  while (keep > 1 && isSeparator(path[keep - 1])) --keep;
  // "C:\" is the drive's root, "C:" its current folder.
  if (keep == 2 && path[1] == ':' && path.size() > 2) keep = 3;
  path.resize(keep);
  return path;
}

std::string configuredFolder(std::string folder) {
  if (kPathSeparator == '/') {
    for (size_t at = folder.size(); at > 0 && isSeparator(folder[at - 1]); --at) folder[at - 1] = '/';
  }
  return folder;
}

#ifdef _WIN32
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

// UTF-8 of a UTF-16 text, for a key that is only compared and hashed.
std::string utf8Of(const std::u16string& text) {
  return narrowOf(reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), CP_UTF8, 0, nullptr);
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
  if (nameEncoding() != TNameEncoding::utf8) return text;
  const std::wstring wide = wideOf(text, CP_ACP);
  return narrowOf(wide.data(), static_cast<int>(wide.size()), CP_UTF8, 0, nullptr);
}

std::string utf8Name(const std::string& path) {
  if (nameEncoding() == TNameEncoding::utf8) return path;
  const std::wstring wide = wideOf(path, CP_ACP);
  return narrowOf(wide.data(), static_cast<int>(wide.size()), CP_UTF8, 0, nullptr);
}
#else
std::string ansiInNameEncoding(const std::string& text) { return text; }

std::string utf8Name(const std::string& path) { return path; }
#endif

std::string pathKey(const std::string& path) {
#ifdef _WIN32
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
  return utf8Of(form);
#else
  return path;
#endif
}
