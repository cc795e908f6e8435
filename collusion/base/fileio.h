// The one seam under every open, write, flush, close, rename and remove of an output file, and the
// record of outputs that could not be written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// The folder a writer names its file in. Given by path, every call walks the path anew; held, the
// folder is opened once (on Linux) and files are created and named relative to it, which saves the
// walk for each of many files and keeps every file of a phase in the folder the path named when
// it was opened, even if the path is made to name another folder, or a link to one, meanwhile.
class TOutputFolder {
 public:
  // prefix is the folder with its separator ("" the current folder); path(name) is prefix + name.
  explicit TOutputFolder(std::string prefix = std::string(), bool hold = false);
  ~TOutputFolder();
  TOutputFolder(const TOutputFolder&) = delete;
  TOutputFolder& operator=(const TOutputFolder&) = delete;

  std::string path(const std::string& name) const { return folderPrefix + name; }
  const std::string& prefix() const { return folderPrefix; }
  // The open folder, or -1 where it is not held (not asked for, not Linux, or it cannot be opened).
  int descriptor() const { return folderDescriptor; }

 private:
  std::string folderPrefix;
  int folderDescriptor = -1;
};

// An open output file: the system's descriptor, written without a stream's buffer (the writers
// gather their own large pieces, and a stream costs a call to the system to set up).
using TOutputFile = int;
inline constexpr TOutputFile kNoOutputFile = -1;

// The system's calls for output files. Tests install a double that fails a chosen call.
class TOutputFileSystem {
 public:
  virtual ~TOutputFileSystem() = default;
  // Creates path for binary writing only when no file of that name exists (so that two writers
  // never share one temporary); none when it cannot, with exists set when the name was taken.
  [[nodiscard]] virtual TOutputFile createNew(const std::string& path, bool& exists);
  // Opens the character device at path (/dev/null, NUL) for writing as it is; none for anything
  // else. Never creates a file and never waits: a FIFO is refused, not opened for a reader.
  [[nodiscard]] virtual TOutputFile openDevice(const std::string& path);
  // True when every byte was handed to the system.
  [[nodiscard]] virtual bool write(TOutputFile file, const char* data, size_t size);
  [[nodiscard]] virtual bool flush(TOutputFile file);
  // Always releases the file; false when the system reported an error.
  [[nodiscard]] virtual bool close(TOutputFile file);
  // Puts from in place of to, replacing an existing file of that name.
  [[nodiscard]] virtual bool rename(const std::string& from, const std::string& to);
  [[nodiscard]] virtual bool remove(const std::string& path);

  // A file in folder ("" the current one) that has no name until link() gives it one, so that a
  // run killed while writing leaves nothing behind. None with unsupported set where the system or
  // the folder's file system has no such files; none otherwise when it cannot be created.
  [[nodiscard]] virtual TOutputFile openUnnamed(const TOutputFolder& folder, bool& unsupported);
  enum class TLinkResult { linked, exists, failed };
  // Gives a file from openUnnamed the name name in folder; exists when that name is taken.
  [[nodiscard]] virtual TLinkResult link(TOutputFile file, const TOutputFolder& folder, const std::string& name);
};

// The seam in use: the real system unless a test installed another.
TOutputFileSystem& outputFileSystem();

// Installs a file system for its own lifetime and puts back the previous one.
class TScopedOutputFileSystem {
 public:
  explicit TScopedOutputFileSystem(TOutputFileSystem& fileSystem);
  ~TScopedOutputFileSystem();
  TScopedOutputFileSystem(const TScopedOutputFileSystem&) = delete;
  TScopedOutputFileSystem& operator=(const TScopedOutputFileSystem&) = delete;

 private:
  TOutputFileSystem* previous;
};

// The test double: counts every call and makes call number failAt (1-based; 0 never) fail.
// Without unnamedFiles it has none, as Windows, so that writers go through named temporaries.
class TFailingFileSystem : public TOutputFileSystem {
 public:
  explicit TFailingFileSystem(long failAt = 0, bool unnamedFiles = true) : failAt(failAt), unnamedFiles(unnamedFiles) {}
  long calls() const { return count.load(); }
  bool failed() const { return failedOnce.load(); }

  [[nodiscard]] TOutputFile createNew(const std::string& path, bool& exists) override;
  [[nodiscard]] TOutputFile openDevice(const std::string& path) override;
  [[nodiscard]] bool write(TOutputFile file, const char* data, size_t size) override;
  [[nodiscard]] bool flush(TOutputFile file) override;
  [[nodiscard]] bool close(TOutputFile file) override;
  [[nodiscard]] bool rename(const std::string& from, const std::string& to) override;
  [[nodiscard]] bool remove(const std::string& path) override;
  [[nodiscard]] TOutputFile openUnnamed(const TOutputFolder& folder, bool& unsupported) override;
  [[nodiscard]] TLinkResult link(TOutputFile file, const TOutputFolder& folder, const std::string& name) override;

 private:
  // True when this call is the one to fail.
  bool fails();

  const long failAt;
  const bool unnamedFiles;
  std::atomic<long> count{0};
  std::atomic<bool> failedOnce{false};
};

// Paths of the outputs that could not be written, in the order the failures happened. Safe to
// use from several threads.
class TOutputFailures {
 public:
  void add(const std::string& path);
  std::vector<std::string> paths() const;
  bool empty() const;

 private:
  mutable std::mutex lock;
  std::vector<std::string> failedPaths;
};

// Records every output failure of the writers into failures for its own lifetime; recorders
// installed around it see the same failures, so a test sees those of a run that records its own.
// Without one, failures are only the writers' return values. Installed and removed in nested order.
class TScopedOutputFailures {
 public:
  explicit TScopedOutputFailures(TOutputFailures& failures);
  ~TScopedOutputFailures();
  TScopedOutputFailures(const TScopedOutputFailures&) = delete;
  TScopedOutputFailures& operator=(const TScopedOutputFailures&) = delete;

 private:
  friend void recordOutputFailure(const std::string& path);
  TOutputFailures& failures;
  TScopedOutputFailures* previous;
};

// Adds path to every recorder installed, or to the capture installed on this thread.
void recordOutputFailure(const std::string& path);

// Keeps the failures recorded on this thread for its own lifetime instead of passing them on, so
// that work shared out among threads can pass them on in an order of its own, not the threads'.
class TCapturedOutputFailures {
 public:
  TCapturedOutputFailures();
  ~TCapturedOutputFailures();
  TCapturedOutputFailures(const TCapturedOutputFailures&) = delete;
  TCapturedOutputFailures& operator=(const TCapturedOutputFailures&) = delete;
  // The paths captured so far, in order; the capture goes on empty.
  std::vector<std::string> take();

 private:
  friend void recordOutputFailure(const std::string& path);
  std::vector<std::string> paths;
  TCapturedOutputFailures* previous;
};
