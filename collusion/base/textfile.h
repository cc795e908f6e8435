// Reading and writing text files with the text-mode conversion done here, and the program's exception.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The program's only exception: a text file that had to be read could not be opened.
class CmtException {
 public:
  explicit CmtException(std::string message) : message(std::move(message)) {}
  std::string getMessage() const { return message; }

 private:
  std::string message;
};

// Whole text of a file by the one line-reading rule: every line ends in "\n" (a last line without
// one gets it), a CR directly before an LF is dropped, every other byte arrives unchanged.
// An empty path gives an empty text; a file that cannot be opened raises CmtException with
// "file_not_exists: " followed by the path.
std::string readTextFile(const std::string& path);

// The same reading, but a file that cannot be opened (missing, unreadable, a directory) gives false
// instead of raising; an empty path gives false too.
bool readTextFileIfPresent(const std::string& path, std::string& text);

// True when the file system reports a status for the path (file or directory).
bool pathExists(const std::string& path);

// Writes a text file as the C run time's text mode does on Windows, on every platform: each "\n"
// reaches the disk as CR LF. Failures of any write or of the close are remembered, so that a full
// disk is reported by close() instead of leaving a silent partial file.
class TTextWriter {
 public:
  TTextWriter() = default;
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;
  ~TTextWriter();

  // Creates or truncates the file; false when it cannot be opened (nothing is created then).
  bool open(const std::string& path);
  void write(std::string_view text);
  // True when every write and the close succeeded. On failure a partial regular file is removed,
  // so that no truncated output is mistaken for a complete one.
  bool close();

 private:
  std::FILE* file = nullptr;
  std::string path;
  bool failed = false;
};
