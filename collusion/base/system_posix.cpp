// The system's calls on Linux and other POSIX systems: paths are bytes, files are descriptors.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "base/fileio.h"
#include "base/memory.h"
#include "base/paths.h"
#include "base/system.h"
#include "base/terminal.h"

namespace {

TNode nodeFrom(const struct stat& status) {
  TNode node;
  if (S_ISREG(status.st_mode)) {
    node.kind = TNodeKind::regular;
    node.size = static_cast<uint64_t>(status.st_size);
  } else if (S_ISDIR(status.st_mode)) {
    node.kind = TNodeKind::folder;
  } else if (S_ISCHR(status.st_mode)) {
    node.kind = TNodeKind::device;
  } else {
    // A FIFO would keep a reader or writer waiting; a socket or block device is no file either.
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

// --- Files ------------------------------------------------------------------------------------------

TNode nodeAt(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? nodeFrom(status) : absentNode();
}

std::FILE* openForReading(const std::string& path) {
  // Without O_NONBLOCK a FIFO would wait here for a writer; the caller refuses it once open.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return file;
}

TNode nodeOf(std::FILE* file) {
  struct stat status {};
  return ::fstat(fileno(file), &status) == 0 ? nodeFrom(status) : absentNode();
}

long readOutputBack(TOutputFile file, uint64_t offset, char* data, size_t size) {
  for (;;) {
    const ssize_t got = ::pread(file, data, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

unsigned long processNumber() {
  // The C library makes it a system call every time, and a run writes thousands of files.
  static const unsigned long number = static_cast<unsigned long>(::getpid());
  return number;
}

// --- Output files -------------------------------------------------------------------------------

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

// --- Folders ------------------------------------------------------------------------------------

bool listFolder(const std::string& path, bool top, std::vector<TFolderEntry>& entries) {
  // Below the folder given, a name that became a link since it was seen is not followed either.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW);
  const int descriptor = ::open(path.c_str(), flags);
  DIR* folder = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
  if (folder == nullptr) {
    if (descriptor >= 0) ::close(descriptor);
    return false;
  }
  bool listed = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      listed = errno == 0;
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    // Gone since it was listed: passed over like anything else that is not there.
    if (::fstatat(::dirfd(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      entries.push_back({name, name, true});
      continue;
    }
    // A link is taken for the file it names, never for a folder.
    if (S_ISLNK(status.st_mode) && ::fstatat(::dirfd(folder), name.c_str(), &status, 0) != 0) continue;
    if (S_ISREG(status.st_mode)) entries.push_back({name, name, false});
  }
  ::closedir(folder);
  return listed;
}

// --- Memory -------------------------------------------------------------------------------------

namespace {
// MemAvailable of /proc/meminfo in bytes, 0 when the kernel gives none.
uint64_t memAvailable() {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) return 0;
  char line[256];
  unsigned long long kilobytes = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) break;
  }
  std::fclose(file);
  return static_cast<uint64_t>(kilobytes) * 1024;
}
}  // namespace

uint64_t systemAvailableMemory() {
  const uint64_t bytes = memAvailable();
  if (bytes != 0) return bytes;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

// --- Console and names ---------------------------------------------------------------------------

bool isTerminal(std::FILE* stream) { return stream != nullptr && ::isatty(fileno(stream)) != 0; }

void writeToStream(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ansiInNameEncoding(const std::string& text) { return text; }

std::string utf8Name(const std::string& path) { return path; }

std::string pathKey(const std::string& path) { return path; }

#endif
