// Text file reading and writing with the text-mode conversion done here, byte-identical on every platform.
#include "base/textfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The size of an open file when the system knows it; 0 otherwise. -1 for a directory.
long long openFileSize(std::FILE* file) {
  struct stat status {};
  if (::fstat(fileno(file), &status) != 0) return 0;
  if (S_ISDIR(status.st_mode)) return -1;
  return S_ISREG(status.st_mode) ? static_cast<long long>(status.st_size) : 0;
}

// Drops every CR that directly precedes an LF and makes the text end in "\n" unless it is empty.
void toLineText(std::string& text) {
  size_t out = 0;
  const size_t size = text.size();
  for (size_t in = 0; in < size; ++in) {
    if (text[in] == '\r' && in + 1 < size && text[in + 1] == '\n') continue;
    text[out++] = text[in];
  }
  text.resize(out);
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
}

}  // namespace

bool readTextFileIfPresent(const std::string& path, std::string& text) {
  text.clear();
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // Windows refuses to open a directory as a file; make every platform behave the same.
  const long long size = openFileSize(file);
  if (size < 0) {
    std::fclose(file);
    return false;
  }
  // One allocation for a document of hundreds of megabytes instead of a doubling series.
  if (static_cast<unsigned long long>(size) < text.max_size()) text.reserve(static_cast<size_t>(size) + 1);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    text.append(buffer.data(), got);
    // A read error ends the reading; what was read up to then is kept.
    if (got < buffer.size()) break;
  }
  std::fclose(file);
  toLineText(text);
  return true;
}

std::string readTextFile(const std::string& path) {
  std::string text;
  if (path.empty()) return text;
  if (!readTextFileIfPresent(path, text)) throw CmtException("file_not_exists: " + path);
  return text;
}

bool pathExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

TTextWriter::~TTextWriter() {
  if (file != nullptr) close();
}

bool TTextWriter::open(const std::string& newPath) {
  if (file != nullptr) close();
  failed = false;
  path = newPath;
  if (path.empty()) return false;
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // Vocabulary files of large documents run to hundreds of megabytes in small pieces.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
  return true;
}

void TTextWriter::write(std::string_view text) {
  if (file == nullptr || failed) return;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lineEnd = text.find('\n', start);
    const size_t stop = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    const size_t length = stop - start;
    if (length > 0 && std::fwrite(text.data() + start, 1, length, file) != length) failed = true;
    if (lineEnd == std::string_view::npos) break;
    if (std::fwrite("\r\n", 1, 2, file) != 2) failed = true;
    start = lineEnd + 1;
  }
}

bool TTextWriter::close() {
  if (file == nullptr) return false;
  if (std::fflush(file) != 0 || std::ferror(file)) failed = true;
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  if (failed && isRegularFile(path)) std::remove(path.c_str());
  return !failed;
}
