// The real output calls, the failing double and the failure record.
#include "base/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "base/paths.h"
#else
#include <unistd.h>
#endif

namespace {

TOutputFileSystem realFileSystem;
std::atomic<TOutputFileSystem*> installedFileSystem{&realFileSystem};
std::atomic<TScopedOutputFailures*> installedFailures{nullptr};

}  // namespace

#ifdef _WIN32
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
#else
TOutputFile TOutputFileSystem::createNew(const std::string& path, bool& exists) {
  exists = false;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) exists = errno == EEXIST;
  return descriptor < 0 ? kNoOutputFile : descriptor;
}

TOutputFile TOutputFileSystem::openDevice(const std::string& path) {
  // Without O_NONBLOCK a FIFO would wait here for a reader; with it, one without a reader fails and
  // one with a reader is refused below.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return kNoOutputFile;
  struct stat status {};
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (::fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return kNoOutputFile;
  }
  return descriptor;
}

bool TOutputFileSystem::write(TOutputFile file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(file, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool TOutputFileSystem::close(TOutputFile file) {
  // Linux releases the descriptor even when close reports an error: never closed twice.
  return ::close(file) == 0;
}

bool TOutputFileSystem::rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool TOutputFileSystem::remove(const std::string& path) { return std::remove(path.c_str()) == 0; }
#endif

// Nothing is held back on this side: every write went to the system already.
bool TOutputFileSystem::flush(TOutputFile) { return true; }

#ifdef __linux__
TOutputFolder::TOutputFolder(std::string prefix, bool hold) : folderPrefix(std::move(prefix)) {
  if (hold) folderDescriptor = ::open(folderPrefix.empty() ? "." : folderPrefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

TOutputFolder::~TOutputFolder() {
  if (folderDescriptor >= 0) ::close(folderDescriptor);
}
#else
TOutputFolder::TOutputFolder(std::string prefix, bool) : folderPrefix(std::move(prefix)) {}

TOutputFolder::~TOutputFolder() = default;
#endif

#if defined(__linux__) && defined(O_TMPFILE)
namespace {
// An unnamed file is named through its descriptor's entry under /proc.
bool canNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}
}  // namespace

TOutputFile TOutputFileSystem::openUnnamed(const TOutputFolder& folder, bool& unsupported) {
  unsupported = !canNameUnnamedFiles();
  if (unsupported) return kNoOutputFile;
  // Readable too, so that what was written can still go to a device found under the name.
  const int descriptor =
      folder.descriptor() >= 0
          ? ::openat(folder.descriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666)
          : ::open(folder.prefix().empty() ? "." : folder.prefix().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS;
    return kNoOutputFile;
  }
  return descriptor;
}

TOutputFileSystem::TLinkResult TOutputFileSystem::link(TOutputFile file, const TOutputFolder& folder,
                                                       const std::string& name) {
  const bool held = folder.descriptor() >= 0;
  const int at = held ? folder.descriptor() : AT_FDCWD;
  const std::string target = held ? name : folder.path(name);
  // Naming the descriptor itself needs a privilege most users lack; asked once, it saves the walk
  // through /proc for every file when it is there.
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor.load()) {
    if (::linkat(file, "", at, target.c_str(), AT_EMPTY_PATH) == 0) return TLinkResult::linked;
    if (errno == EEXIST) return TLinkResult::exists;
    if (errno != EPERM && errno != ENOENT && errno != EINVAL && errno != EACCES) return TLinkResult::failed;
    byDescriptor.store(false);
  }
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file);
  if (::linkat(AT_FDCWD, self, at, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return TLinkResult::linked;
  return errno == EEXIST ? TLinkResult::exists : TLinkResult::failed;
}
#else
TOutputFile TOutputFileSystem::openUnnamed(const TOutputFolder&, bool& unsupported) {
  unsupported = true;
  return kNoOutputFile;
}

TOutputFileSystem::TLinkResult TOutputFileSystem::link(TOutputFile, const TOutputFolder&, const std::string&) {
  return TLinkResult::failed;
}
#endif

TOutputFileSystem& outputFileSystem() { return *installedFileSystem.load(); }

TScopedOutputFileSystem::TScopedOutputFileSystem(TOutputFileSystem& fileSystem)
    : previous(installedFileSystem.exchange(&fileSystem)) {}

TScopedOutputFileSystem::~TScopedOutputFileSystem() { installedFileSystem.store(previous); }

bool TFailingFileSystem::fails() {
  const long number = ++count;
  if (number != failAt) return false;
  failedOnce = true;
  return true;
}

TOutputFile TFailingFileSystem::createNew(const std::string& path, bool& exists) {
  exists = false;
  return fails() ? kNoOutputFile : TOutputFileSystem::createNew(path, exists);
}

TOutputFile TFailingFileSystem::openDevice(const std::string& path) {
  return fails() ? kNoOutputFile : TOutputFileSystem::openDevice(path);
}

bool TFailingFileSystem::write(TOutputFile file, const char* data, size_t size) {
  return !fails() && TOutputFileSystem::write(file, data, size);
}

bool TFailingFileSystem::flush(TOutputFile file) { return !fails() && TOutputFileSystem::flush(file); }

bool TFailingFileSystem::close(TOutputFile file) {
  // The file is released either way, as a failing close does.
  const bool fail = fails();
  return TOutputFileSystem::close(file) && !fail;
}

bool TFailingFileSystem::rename(const std::string& from, const std::string& to) {
  return !fails() && TOutputFileSystem::rename(from, to);
}

bool TFailingFileSystem::remove(const std::string& path) { return !fails() && TOutputFileSystem::remove(path); }

TOutputFile TFailingFileSystem::openUnnamed(const TOutputFolder& folder, bool& unsupported) {
  unsupported = !unnamedFiles;
  if (unsupported) return kNoOutputFile;  // not a call to the system
  return fails() ? kNoOutputFile : TOutputFileSystem::openUnnamed(folder, unsupported);
}

TOutputFileSystem::TLinkResult TFailingFileSystem::link(TOutputFile file, const TOutputFolder& folder,
                                                        const std::string& name) {
  return fails() ? TLinkResult::failed : TOutputFileSystem::link(file, folder, name);
}

void TOutputFailures::add(const std::string& path) {
  const std::lock_guard<std::mutex> guard(lock);
  failedPaths.push_back(path);
}

std::vector<std::string> TOutputFailures::paths() const {
  const std::lock_guard<std::mutex> guard(lock);
  return failedPaths;
}

bool TOutputFailures::empty() const {
  const std::lock_guard<std::mutex> guard(lock);
  return failedPaths.empty();
}

TScopedOutputFailures::TScopedOutputFailures(TOutputFailures& failures)
    : failures(failures), previous(installedFailures.exchange(this)) {}

TScopedOutputFailures::~TScopedOutputFailures() { installedFailures.store(previous); }

namespace {
thread_local TCapturedOutputFailures* threadCapture = nullptr;
}  // namespace

TCapturedOutputFailures::TCapturedOutputFailures() : previous(threadCapture) { threadCapture = this; }

TCapturedOutputFailures::~TCapturedOutputFailures() { threadCapture = previous; }

std::vector<std::string> TCapturedOutputFailures::take() {
  std::vector<std::string> taken;
  taken.swap(paths);
  return taken;
}

void recordOutputFailure(const std::string& path) {
  if (threadCapture != nullptr) {
    threadCapture->paths.push_back(path);
    return;
  }
  for (TScopedOutputFailures* scope = installedFailures.load(); scope != nullptr; scope = scope->previous) {
    scope->failures.add(path);
  }
}
