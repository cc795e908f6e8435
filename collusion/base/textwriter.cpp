// Writing text files whole or not at all, with the text-mode conversion done here, byte-identical on
// every platform.
#include "base/textwriter.h"

#include <atomic>
#include <exception>
#include <vector>

#include "base/fileio.h"
#include "base/paths.h"
#include "base/system.h"

namespace {

// Data is kept until this much is waiting, so that a writer makes few system calls and a small
// file costs only what it holds.
constexpr size_t kWriteChunk = 1 << 18;

std::atomic<unsigned long> temporaryNumber{0};

// The folder part of path with its separator, "" for a bare name.
std::string folderOf(const std::string& path) {
  const size_t slash = kPathSeparator == '/' ? path.find_last_of('/') : path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name that no other writer of this or another run uses at the same time in one folder; short,
// so that a final name near the system's limit still gets one.
std::string temporaryName() {
  return "~tx" + std::to_string(processNumber()) + "-" + std::to_string(++temporaryNumber) + ".tmp";
}

// How many taken temporary names a writer passes over before it gives up: far more than killed
// runs leave, and still an end where a file system says every name is taken.
constexpr int kTemporaryAttempts = 1000;

// Sends what an unnamed file holds to the device at path.
bool copyToDevice(TOutputFile file, const std::string& path) {
  TOutputFileSystem& system = outputFileSystem();
  const TOutputFile device = system.openDevice(path);
  if (device == kNoOutputFile) return false;
  std::vector<char> piece(1 << 16);
  bool copied = true;
  for (uint64_t offset = 0;;) {
    const long got = readOutputBack(file, offset, piece.data(), piece.size());
    if (got <= 0) {
      copied = copied && got == 0;
      break;
    }
    offset += static_cast<uint64_t>(got);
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
  switch (nodeAt(path).kind) {
    case TNodeKind::absent:
    case TNodeKind::regular:
      openTemporary();
      break;
    case TNodeKind::device:
      // Renaming onto a device such as /dev/null would replace it: written as it is.
      file = outputFileSystem().openDevice(path);
      break;
    case TNodeKind::folder:
    case TNodeKind::other:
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
      switch (nodeAt(path).kind) {
        case TNodeKind::absent:
        case TNodeKind::regular:
          // An earlier file, or another writer's: replaced whole, as a named temporary would.
          failed = !linkUnderTemporaryName();
          break;
        case TNodeKind::device:
          // Renaming onto a device such as /dev/null would replace it: write it the bytes instead.
          failed = !copyToDevice(file, path);
          break;
        case TNodeKind::folder:
        case TNodeKind::other:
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
