// Reading files by the one line-reading rule, and the bytes of the rest, byte-identical on every platform.
#include "base/reading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "base/system.h"

void dropCrBeforeLf(std::string& text) {
  // Nothing moves before the first CR, and most texts hold none.
  size_t out = std::min(text.find('\r'), text.size());
  const size_t size = text.size();
  for (size_t in = out; in < size; ++in) {
    if (text[in] == '\r' && in + 1 < size && text[in + 1] == '\n') continue;
    text[out++] = text[in];
  }
  text.resize(out);
}

void toLineText(std::string& text) {
  dropCrBeforeLf(text);
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
}

namespace {

// What one text may hold here: half the address space leaves room for the work done on it, and
// keeps a 32-bit process from taking a cut-off read for the whole file.
uint64_t largestText() {
  const uint64_t limit = std::numeric_limits<size_t>::max() / 2;
  return limit < static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? limit
                                                                            : static_cast<uint64_t>(INT64_MAX);
}

TReadStatus statusOfOpenError(int error) {
  return error == ENOENT || error == ENOTDIR ? TReadStatus::missing : TReadStatus::notReadable;
}

// Opens a regular file for reading; a FIFO is opened without waiting for a writer, then refused.
std::FILE* openRegular(const std::string& path, TReadStatus& status, uint64_t& size) {
  const TNode before = nodeAt(path);
  if (before.kind == TNodeKind::absent) {
    status = before.error == EOVERFLOW ? TReadStatus::tooLarge : statusOfOpenError(before.error);
    return nullptr;
  }
  if (before.kind != TNodeKind::regular) {
    status = TReadStatus::notRegular;
    return nullptr;
  }
  std::FILE* file = openForReading(path);
  if (file == nullptr) {
    status = statusOfOpenError(errno);
    return nullptr;
  }
  // The name may have been replaced since the first look.
  const TNode opened = nodeOf(file);
  if (opened.kind != TNodeKind::regular) {
    std::fclose(file);
    status = TReadStatus::notRegular;
    return nullptr;
  }
  size = opened.size;
  status = TReadStatus::read;
  return file;
}

// Reads the whole stream into text, sized once from the file size; a file that grew while read is
// read to its end, one that shrank gives what it holds.
TReadStatus readAll(std::FILE* file, uint64_t size, std::string& text, uint64_t largest) {
  const uint64_t limit = std::min(largestText(), largest);
  if (size > limit) return TReadStatus::tooLarge;
  text.resize(static_cast<size_t>(size));
  const size_t got = size == 0 ? 0 : std::fread(text.data(), 1, text.size(), file);
  if (got < text.size()) {
    if (std::ferror(file)) return TReadStatus::notReadable;
    text.resize(got);
    return TReadStatus::read;
  }
  char more[1 << 14];
  for (;;) {
    const size_t extra = std::fread(more, 1, sizeof more, file);
    if (extra == 0) break;
    if (text.size() + extra > limit) return TReadStatus::tooLarge;
    text.append(more, extra);
  }
  return std::ferror(file) ? TReadStatus::notReadable : TReadStatus::read;
}

}  // namespace

TReadStatus readTextFileWithStatus(const std::string& path, std::string& text, uint64_t largest) {
  const TReadStatus status = readFileBytes(path, text, largest);
  if (status == TReadStatus::read) toLineText(text);
  return status;
}

TReadStatus readFileBytes(const std::string& path, std::string& bytes, uint64_t largest) {
  bytes.clear();
  if (path.empty()) return TReadStatus::missing;
  TReadStatus status = TReadStatus::read;
  uint64_t size = 0;
  std::FILE* file = openRegular(path, status, size);
  if (file == nullptr) return status;
  status = readAll(file, size, bytes, largest);
  std::fclose(file);
  if (status != TReadStatus::read) std::string().swap(bytes);
  return status;
}

TReadStatus readTextFilePrefix(const std::string& path, size_t limit, std::string& text, uint64_t& fileSize) {
  text.clear();
  fileSize = 0;
  if (path.empty()) return TReadStatus::missing;
  TReadStatus status = TReadStatus::read;
  std::FILE* file = openRegular(path, status, fileSize);
  if (file == nullptr) return status;
  text.resize(static_cast<size_t>(std::min<uint64_t>(fileSize, limit)));
  const size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::string().swap(text);
    return TReadStatus::notReadable;
  }
  text.resize(got);
  dropCrBeforeLf(text);
  return TReadStatus::read;
}

bool readTextFileIfPresent(const std::string& path, std::string& text) {
  return readTextFileWithStatus(path, text) == TReadStatus::read;
}

std::string readTextFile(const std::string& path) {
  std::string text;
  if (path.empty()) return text;
  switch (readTextFileWithStatus(path, text)) {
    case TReadStatus::read:
      return text;
    case TReadStatus::missing:
      throw CmtException("file_not_exists: " + path);
    case TReadStatus::notReadable:
      throw CmtException("file_not_readable: " + path);
    case TReadStatus::notRegular:
      throw CmtException("file_not_regular: " + path);
    case TReadStatus::tooLarge:
      break;
  }
  throw CmtException("file_too_large: " + path);
}

void toSettingsText(std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
}
