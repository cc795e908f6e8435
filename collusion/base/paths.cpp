// Joining, naming and comparing paths.
#include "base/paths.h"

#include <algorithm>
#include <atomic>

// Works on the text of paths alone and asks the file system nothing. Functions that take a path
// apart accept "/" and "\" on every platform, while joinPath and configuredFolder follow
// kPathSeparator. The only shared state is the current name encoding, an atomic that
// TScopedNameEncoding swaps on construction and stores back on destruction, so overlapping scopes
// must end in reverse order.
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
  // A dot before the name belongs to a folder: "a.b/essay" with 2 gives "a.b/essay~2".
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  return path.substr(0, dot) + "~" + std::to_string(number) + path.substr(dot);
}

std::u16string windowsNameForm(std::u16string_view path) {
  std::u16string form;
  form.reserve(path.size());
  size_t start = 0;
  for (;;) {
    // npos is the largest size_t, so min turns "no more separators" into the end of the path.
    const size_t end = std::min(path.find_first_of(u"/\\", start), path.size());
    std::u16string_view component = path.substr(start, end - start);
    const size_t kept = component.find_last_not_of(u". ");
    // "." and ".." mean what they say; only a name loses its trailing dots and blanks.
    if (kept != std::u16string_view::npos) component = component.substr(0, kept + 1);
    form += component;
    if (end == path.size()) return form;
    form += u'\\';
    // After a final separator start equals path.size(), which substr still allows: "a/" gets an
    // empty last component and gives "a\".
    start = end + 1;
  }
}

bool isWindowsDeviceName(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  // Cutting at the first dot or colon comes before dropping blanks, so "NUL .txt" becomes "NUL "
  // and then "NUL".
  name = name.substr(0, name.find_first_of(".:"));
  const size_t kept = name.find_last_not_of(' ');
  name = kept == std::string_view::npos ? std::string_view() : name.substr(0, kept + 1);
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "NUL" || upper == "CON" || upper == "AUX" || upper == "PRN") return true;
  // The length check keeps out "COM10", the digit range "COM0".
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
  // Stopping at 1 keeps a lone "/"; "C:\" shrinks to 2 and is put back to 3.
  size_t keep = path.size();
  while (keep > 1 && isSeparator(path[keep - 1])) --keep;
  // "C:\" is the drive's root, "C:" its current folder.
  if (keep == 2 && path[1] == ':' && path.size() > 2) keep = 3;
  path.resize(keep);
  return path;
}

std::string configuredFolder(std::string folder) {
  if (kPathSeparator == '/') {
    // Only the run of separators at the end changes: "a\b\" becomes "a\b/".
    for (size_t at = folder.size(); at > 0 && isSeparator(folder[at - 1]); --at) folder[at - 1] = '/';
  }
  return folder;
}
