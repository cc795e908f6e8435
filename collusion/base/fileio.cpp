// The seam in use, the failing double and the failure record; the real calls are each platform's
// (system_posix.cpp, system_windows.cpp).
#include "base/fileio.h"

namespace {

// Keeps the process-wide pointer to the file system that output calls go through, and passes each
// reported failure to whoever listens. Scopes swap a pointer in and put the previous one back, so
// they must end in reverse order. The failing double numbers its calls and hands all but the
// chosen one to the real implementation. A failure goes to the thread's capture if there is one,
// otherwise along the chain of recorders.
TOutputFileSystem realFileSystem;
std::atomic<TOutputFileSystem*> installedFileSystem{&realFileSystem};
// The innermost recorder; the outer ones are reached through its previous.
std::atomic<TScopedOutputFailures*> installedFailures{nullptr};

}  // namespace

// Nothing is held back on this side: every write went to the system already.
bool TOutputFileSystem::flush(TOutputFile) { return true; }

TOutputFileSystem& outputFileSystem() { return *installedFileSystem.load(); }

TScopedOutputFileSystem::TScopedOutputFileSystem(TOutputFileSystem& fileSystem)
    : previous(installedFileSystem.exchange(&fileSystem)) {}

TScopedOutputFileSystem::~TScopedOutputFileSystem() { installedFileSystem.store(previous); }

bool TFailingFileSystem::fails() {
  // The atomic increment gives each call its own number, even across threads, so at most one
  // fails. Numbers start at 1, which is why a failAt of 0 never matches.
  const long number = ++count;
  if (number != failAt) return false;
  failedOnce = true;
  return true;
}

TOutputFile TFailingFileSystem::createNew(const std::string& path, bool& exists) {
  // Cleared first, so that a made failure is not mistaken for a name already taken.
  exists = false;
  return fails() ? kNoOutputFile : TOutputFileSystem::createNew(path, exists);
}

TOutputFile TFailingFileSystem::openDevice(const std::string& path) {
  return fails() ? kNoOutputFile : TOutputFileSystem::openDevice(path);
}

bool TFailingFileSystem::write(TOutputFile file, const char* data, size_t size) {
  // A chosen write stops before the system is called, so none of its bytes reach the file.
  return !fails() && TOutputFileSystem::write(file, data, size);
}

bool TFailingFileSystem::flush(TOutputFile file) { return !fails() && TOutputFileSystem::flush(file); }

bool TFailingFileSystem::close(TOutputFile file) {
  // The file is released either way, as a failing close does.
  const bool fail = fails();
  // The real close stands first because && would skip it after a failure and leak the descriptor.
  return TOutputFileSystem::close(file) && !fail;
}

bool TFailingFileSystem::rename(const std::string& from, const std::string& to) {
  return !fails() && TOutputFileSystem::rename(from, to);
}

bool TFailingFileSystem::remove(const std::string& path) { return !fails() && TOutputFileSystem::remove(path); }

TOutputFile TFailingFileSystem::openUnnamed(const TOutputFolder& folder, bool& unsupported) {
  // Set before a call is counted: a made failure then reads as a file that could not be created,
  // not as a missing feature.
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
// One per thread, so a capture leaves failures on other threads alone.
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
  // Only the innermost capture gets the path, and no recorder sees it unless the path is recorded
  // again once the capture has ended.
  if (threadCapture != nullptr) {
    threadCapture->paths.push_back(path);
    return;
  }
  for (TScopedOutputFailures* scope = installedFailures.load(); scope != nullptr; scope = scope->previous) {
    scope->failures.add(path);
  }
}
