// The real output calls, the failing double and the failure record.
#include "base/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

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

namespace {
// The writers gather their own large pieces: a stream buffer would only copy them once more, and
// setting it up asks the system about the file each time.
std::FILE* unbuffered(std::FILE* file) {
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}
}  // namespace

#ifdef _WIN32
// Every call takes the name in the same wide form, so that a file one of them could create the
// others can rename and remove: the narrow calls refuse long names that fopen accepts under Wine.
std::FILE* TOutputFileSystem::createNew(const std::string& path, bool& exists) {
  exists = false;
  const int descriptor = ::_wopen(systemWideName(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                  _S_IREAD | _S_IWRITE);
  if (descriptor < 0) {
    exists = errno == EEXIST;
    return nullptr;
  }
  std::FILE* file = unbuffered(::_fdopen(descriptor, "wb"));
  if (file == nullptr) ::_close(descriptor);
  return file;
}

std::FILE* TOutputFileSystem::openDevice(const std::string& path) {
  std::FILE* file = unbuffered(::_wfopen(systemWideName(path).c_str(), L"wb"));
  if (file == nullptr) return nullptr;
  // A pipe waits for its reader.
  if (GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)))) == FILE_TYPE_PIPE) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

bool TOutputFileSystem::rename(const std::string& from, const std::string& to) {
  // The C library's rename refuses to replace an existing file here.
  return MoveFileExW(systemWideName(from).c_str(), systemWideName(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool TOutputFileSystem::remove(const std::string& path) { return DeleteFileW(systemWideName(path).c_str()) != 0; }
#else
std::FILE* TOutputFileSystem::createNew(const std::string& path, bool& exists) {
  exists = false;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    exists = errno == EEXIST;
    return nullptr;
  }
  std::FILE* file = unbuffered(::fdopen(descriptor, "wb"));
  if (file == nullptr) ::close(descriptor);
  return file;
}

std::FILE* TOutputFileSystem::openDevice(const std::string& path) {
  // Without O_NONBLOCK a FIFO would wait here for a reader; with it, one without a reader fails and
  // one with a reader is refused below.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (::fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* file = unbuffered(::fdopen(descriptor, "wb"));
  if (file == nullptr) ::close(descriptor);
  return file;
}

bool TOutputFileSystem::rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool TOutputFileSystem::remove(const std::string& path) { return std::remove(path.c_str()) == 0; }
#endif

bool TOutputFileSystem::write(std::FILE* file, const char* data, size_t size) {
  return std::fwrite(data, 1, size, file) == size;
}

bool TOutputFileSystem::flush(std::FILE* file) { return std::fflush(file) == 0 && !std::ferror(file); }

bool TOutputFileSystem::close(std::FILE* file) { return std::fclose(file) == 0; }

#if defined(__linux__) && defined(O_TMPFILE)
namespace {
// An unnamed file is named through its descriptor's entry under /proc.
bool canNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}
}  // namespace

std::FILE* TOutputFileSystem::openUnnamed(const std::string& folder, bool& unsupported) {
  unsupported = !canNameUnnamedFiles();
  if (unsupported) return nullptr;
  // Readable too, so that what was written can still go to a device found under the name.
  const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS;
    return nullptr;
  }
  std::FILE* file = unbuffered(::fdopen(descriptor, "w+b"));
  if (file == nullptr) ::close(descriptor);
  return file;
}

TOutputFileSystem::TLinkResult TOutputFileSystem::link(std::FILE* file, const std::string& path) {
  // Naming the descriptor itself needs a privilege most users lack; asked once, it saves the walk
  // through /proc for every file when it is there.
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor.load()) {
    if (::linkat(::fileno(file), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return TLinkResult::linked;
    if (errno == EEXIST) return TLinkResult::exists;
    if (errno != EPERM && errno != ENOENT && errno != EINVAL && errno != EACCES) return TLinkResult::failed;
    byDescriptor.store(false);
  }
  const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file));
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return TLinkResult::linked;
  return errno == EEXIST ? TLinkResult::exists : TLinkResult::failed;
}
#else
std::FILE* TOutputFileSystem::openUnnamed(const std::string&, bool& unsupported) {
  unsupported = true;
  return nullptr;
}

TOutputFileSystem::TLinkResult TOutputFileSystem::link(std::FILE*, const std::string&) { return TLinkResult::failed; }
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

std::FILE* TFailingFileSystem::createNew(const std::string& path, bool& exists) {
  exists = false;
  return fails() ? nullptr : TOutputFileSystem::createNew(path, exists);
}

std::FILE* TFailingFileSystem::openDevice(const std::string& path) {
  return fails() ? nullptr : TOutputFileSystem::openDevice(path);
}

bool TFailingFileSystem::write(std::FILE* file, const char* data, size_t size) {
  return !fails() && TOutputFileSystem::write(file, data, size);
}

bool TFailingFileSystem::flush(std::FILE* file) { return !fails() && TOutputFileSystem::flush(file); }

bool TFailingFileSystem::close(std::FILE* file) {
  // The stream is released either way, as a failing fclose does.
  const bool fail = fails();
  return TOutputFileSystem::close(file) && !fail;
}

bool TFailingFileSystem::rename(const std::string& from, const std::string& to) {
  return !fails() && TOutputFileSystem::rename(from, to);
}

bool TFailingFileSystem::remove(const std::string& path) { return !fails() && TOutputFileSystem::remove(path); }

std::FILE* TFailingFileSystem::openUnnamed(const std::string& folder, bool& unsupported) {
  unsupported = !unnamedFiles;
  if (unsupported) return nullptr;  // not a call to the system
  return fails() ? nullptr : TOutputFileSystem::openUnnamed(folder, unsupported);
}

TOutputFileSystem::TLinkResult TFailingFileSystem::link(std::FILE* file, const std::string& path) {
  return fails() ? TLinkResult::failed : TOutputFileSystem::link(file, path);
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

void recordOutputFailure(const std::string& path) {
  for (TScopedOutputFailures* scope = installedFailures.load(); scope != nullptr; scope = scope->previous) {
    scope->failures.add(path);
  }
}
