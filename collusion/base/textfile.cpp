// Text file reading and writing with the text-mode conversion done here, byte-identical on every platform.
#include "base/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "base/fileio.h"
#include "base/paths.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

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

#ifdef _WIN32
// Through the wide calls, which reach every name in the name encoding; without the separators that
// end a folder's path, which the system's status query refuses.
using TStatus = struct _stat64;
int statusOf(const std::string& path, TStatus& status) {
  return ::_wstat64(systemWideName(withoutTrailingSeparators(path)).c_str(), &status);
}
int statusOf(std::FILE* file, TStatus& status) { return ::_fstat64(_fileno(file), &status); }
#else
using TStatus = struct stat;
int statusOf(const std::string& path, TStatus& status) { return ::stat(path.c_str(), &status); }
int statusOf(std::FILE* file, TStatus& status) { return ::fstat(fileno(file), &status); }
#endif

// Opens a regular file for reading; a FIFO is opened without waiting for a writer, then refused.
std::FILE* openRegular(const std::string& path, TReadStatus& status, uint64_t& size) {
  TStatus before {};
  if (statusOf(path, before) != 0) {
    status = errno == EOVERFLOW ? TReadStatus::tooLarge : statusOfOpenError(errno);
    return nullptr;
  }
  if (!S_ISREG(before.st_mode)) {
    status = TReadStatus::notRegular;
    return nullptr;
  }
#ifdef _WIN32
  std::FILE* file = ::_wfopen(systemWideName(path).c_str(), L"rb");
  if (file == nullptr) {
    status = statusOfOpenError(errno);
    return nullptr;
  }
#else
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    status = statusOfOpenError(errno);
    return nullptr;
  }
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) {
    ::close(descriptor);
    status = TReadStatus::notReadable;
    return nullptr;
  }
#endif
  // The name may have been replaced since the first look.
  TStatus opened {};
  if (statusOf(file, opened) != 0 || !S_ISREG(opened.st_mode)) {
    std::fclose(file);
    status = TReadStatus::notRegular;
    return nullptr;
  }
  size = static_cast<uint64_t>(opened.st_size);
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

bool isDirectory(const std::string& path) {
  TStatus status {};
  return !path.empty() && statusOf(path, status) == 0 && S_ISDIR(status.st_mode);
}

bool isRegularFile(const std::string& path) {
  if (path.empty()) return false;
  TStatus status {};
  return statusOf(path, status) == 0 && S_ISREG(status.st_mode);
}

bool pathExists(const std::string& path) {
  if (path.empty()) return false;
  TStatus status {};
  return statusOf(path, status) == 0;
}

namespace {

// Data is kept until this much is waiting, so that a writer makes few system calls and a small
// file costs only what it holds.
constexpr size_t kWriteChunk = 1 << 18;

std::atomic<unsigned long> temporaryNumber{0};

// Asked once: the C library makes it a system call every time, and a run writes thousands of files.
unsigned long processNumber() {
#ifdef _WIN32
  static const unsigned long number = static_cast<unsigned long>(_getpid());
#else
  static const unsigned long number = static_cast<unsigned long>(::getpid());
#endif
  return number;
}

// The folder part of path with its separator, "" for a bare name.
std::string folderOf(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name that no other writer of this or another run uses at the same time in one folder; short,
// so that a final name near the system's limit still gets one.
std::string temporaryName() {
  return "~tx" + std::to_string(processNumber()) + "-" + std::to_string(++temporaryNumber) + ".tmp";
}

// What a final name holds, as far as writing it goes.
enum class TTarget { absent, regular, folder, device, other };

TTarget targetKind(const std::string& path) {
#ifdef _WIN32
  // The system takes these names for its devices in any folder, and stat does not tell.
  if (isWindowsDeviceName(path)) return TTarget::device;
#endif
  TStatus status {};
  if (statusOf(path, status) != 0) return TTarget::absent;
  if (S_ISREG(status.st_mode)) return TTarget::regular;
  if (S_ISDIR(status.st_mode)) return TTarget::folder;
  if (S_ISCHR(status.st_mode)) return TTarget::device;
  // A FIFO would keep the run waiting for a reader; a socket or block device is no output either.
  return TTarget::other;
}

// How many taken temporary names a writer passes over before it gives up: far more than killed
// runs leave, and still an end where a file system says every name is taken.
constexpr int kTemporaryAttempts = 1000;

// Sends what an unnamed file holds to the device at path.
bool copyToDevice(TOutputFile file, const std::string& path) {
  TOutputFileSystem& system = outputFileSystem();
  if (::lseek(file, 0, SEEK_SET) != 0) return false;
  const TOutputFile device = system.openDevice(path);
  if (device == kNoOutputFile) return false;
  std::vector<char> piece(1 << 16);
  bool copied = true;
  for (;;) {
    const auto got = ::read(file, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      copied = copied && got == 0;
      break;
    }
    copied = system.write(device, piece.data(), static_cast<size_t>(got));
    if (!copied) break;
  }
  copied = copied && system.flush(device);
  return system.close(device) && copied;
}

}  // namespace

TTextWriter::~TTextWriter() {
  if (file == kNoOutputFile) return;
  // A destructor may not throw, and recording needs memory that may be what ran out.
  try {
    if (std::uncaught_exceptions() <= exceptionsAtOpen) recordOutputFailure(path);
  } catch (...) {
  }
  try {
    discard();
  } catch (...) {
  }
}

void TTextWriter::discard() {
  if (file == kNoOutputFile) return;
  // Nothing was named yet: an unnamed file goes with its descriptor, a temporary is removed.
  static_cast<void>(outputFileSystem().close(file));
  file = kNoOutputFile;
  std::string().swap(buffer);
  removeTemporary();
}

void TTextWriter::removeTemporary() {
  if (temporaryPath.empty()) return;
  std::string left;
  left.swap(temporaryPath);
  // Left behind, it would stay in the user's folder unnoticed: the run names it instead.
  if (!outputFileSystem().remove(left)) recordOutputFailure(left);
}

bool TTextWriter::openTemporary() {
  bool exists = true;
  for (int attempt = 0; exists && attempt < kTemporaryAttempts; ++attempt) {
    temporaryPath = folder->path(temporaryName());
    file = outputFileSystem().createNew(temporaryPath, exists);
    if (file != kNoOutputFile) return true;
  }
  temporaryPath.clear();
  return false;
}

bool TTextWriter::linkUnderTemporaryName() {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string temporary = temporaryName();
    temporaryPath = folder->path(temporary);
    const TOutputFileSystem::TLinkResult result = outputFileSystem().link(file, *folder, temporary);
    if (result == TOutputFileSystem::TLinkResult::linked) return true;
    if (result != TOutputFileSystem::TLinkResult::exists) break;
  }
  temporaryPath.clear();
  return false;
}

bool TTextWriter::open(const std::string& newPath) {
  const std::string prefix = folderOf(newPath);
  const std::string newName = newPath.substr(prefix.size());
  ownFolder.reset();
  ownFolder.emplace(prefix);
  return open(*ownFolder, newName);
}

bool TTextWriter::open(const TOutputFolder& newFolder, const std::string& newName) {
  if (file != kNoOutputFile) {
    recordOutputFailure(path);
    discard();
  }
  failed = false;
  folder = &newFolder;
  name = newName;
  path = folder->path(name);
  temporaryPath.clear();
  unnamed = false;
  buffer.clear();
  exceptionsAtOpen = std::uncaught_exceptions();
  if (path.empty()) return false;
  if (name.empty()) {
    recordOutputFailure(path);
    return false;
  }
  // Best written as an unnamed file that gets its name once complete: one directory change instead
  // of a temporary name and a rename, nothing left behind by a kill, and what the name already
  // holds is looked at only when it holds something.
  bool unsupported = false;
  file = outputFileSystem().openUnnamed(*folder, unsupported);
  unnamed = file != kNoOutputFile;
  if (unnamed) return true;
  if (!unsupported) {
    recordOutputFailure(path);
    return false;
  }
  switch (targetKind(path)) {
    case TTarget::absent:
    case TTarget::regular:
      openTemporary();
      break;
    case TTarget::device:
      // Renaming onto a device such as /dev/null would replace it: written as it is.
      file = outputFileSystem().openDevice(path);
      break;
    case TTarget::folder:
    case TTarget::other:
      break;
  }
  if (file != kNoOutputFile) return true;
  recordOutputFailure(path);
  return false;
}

bool TTextWriter::flushBuffer() {
  if (!buffer.empty() && !failed && !outputFileSystem().write(file, buffer.data(), buffer.size())) failed = true;
  buffer.clear();
  return !failed;
}

void TTextWriter::write(std::string_view text) {
  if (file == kNoOutputFile || failed) return;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lineEnd = text.find('\n', start);
    const size_t stop = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    if (stop - start >= kWriteChunk) {
      // A long line goes out as it is rather than through a copy.
      if (!flushBuffer()) return;
      if (!outputFileSystem().write(file, text.data() + start, stop - start)) {
        failed = true;
        return;
      }
    } else {
      buffer.append(text.data() + start, stop - start);
    }
    if (lineEnd != std::string_view::npos) buffer.append("\r\n", 2);
    if (buffer.size() >= kWriteChunk && !flushBuffer()) return;
    if (lineEnd == std::string_view::npos) break;
    start = lineEnd + 1;
  }
}

void TTextWriter::writeRaw(std::string_view bytes) {
  if (file == kNoOutputFile || failed) return;
  if (bytes.size() >= kWriteChunk) {
    if (flushBuffer() && !outputFileSystem().write(file, bytes.data(), bytes.size())) failed = true;
    return;
  }
  buffer.append(bytes);
  if (buffer.size() >= kWriteChunk) flushBuffer();
}

bool TTextWriter::close() {
  if (file == kNoOutputFile) return false;
  TOutputFileSystem& system = outputFileSystem();
  flushBuffer();
  if (!failed && !system.flush(file)) failed = true;
  bool linked = false;
  if (unnamed && !failed) {
    const TOutputFileSystem::TLinkResult result = system.link(file, *folder, name);
    if (result == TOutputFileSystem::TLinkResult::exists) {
      switch (targetKind(path)) {
        case TTarget::absent:
        case TTarget::regular:
          // An earlier file, or another writer's: replaced whole, as a named temporary would.
          failed = !linkUnderTemporaryName();
          break;
        case TTarget::device:
          // Renaming onto a device such as /dev/null would replace it: write it the bytes instead.
          failed = !copyToDevice(file, path);
          break;
        case TTarget::folder:
        case TTarget::other:
          failed = true;
          break;
      }
    } else {
      linked = result == TOutputFileSystem::TLinkResult::linked;
      if (!linked) failed = true;
    }
  }
  if (!system.close(file)) failed = true;
  file = kNoOutputFile;
  // Named before a close that then failed: the file under its final name may not be whole. Its
  // loss is recorded below whether or not the removal succeeds.
  if (failed && linked) static_cast<void>(system.remove(path));
  std::string().swap(buffer);
  if (!failed && !temporaryPath.empty() && !system.rename(temporaryPath, path)) failed = true;
  if (failed) {
    recordOutputFailure(path);
    removeTemporary();
  }
  temporaryPath.clear();
  return !failed;
}
