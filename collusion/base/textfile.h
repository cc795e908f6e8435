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

// Why a file was or was not read.
enum class TReadStatus {
  read,
  missing,      // no such file
  notReadable,  // exists, but the system refused to open or read it (permissions, I/O error)
  notRegular,   // a directory, FIFO, device or socket: never opened, so nothing can block
  tooLarge,     // more bytes than this process can hold as one text
};

// Whole text of a file by the one line-reading rule: every line ends in "\n" (a last line without
// one gets it), a CR directly before an LF is dropped, every other byte arrives unchanged.
// Only regular files are read. text is empty unless the status is read. An empty path is missing.
TReadStatus readTextFileWithStatus(const std::string& path, std::string& text);

// The first limit bytes of a file at most, by the same reading, but without a "\n" added at the
// end (a cut text has no last line); fileSize gets the file's whole size. For showing the start of
// a document that may be far larger than what is shown.
TReadStatus readTextFilePrefix(const std::string& path, size_t limit, std::string& text, uint64_t& fileSize);

// The same reading; an empty path gives an empty text; a file that cannot be read raises
// CmtException with "file_not_exists: " followed by the path when it is missing, otherwise
// "file_not_readable: ", "file_not_regular: " or "file_too_large: ".
std::string readTextFile(const std::string& path);

// The same reading, but a file that cannot be read gives false instead of raising; an empty path
// gives false too.
bool readTextFileIfPresent(const std::string& path, std::string& text);

// For the settings, catalogue and lists files, after the line rule: a UTF-8 byte-order mark at
// the start is dropped and a CR not followed by LF ends a line, as editors of any platform write.
void toSettingsText(std::string& text);

// True when the file system reports a status for the path (file or directory).
bool pathExists(const std::string& path);
// True when the path names a directory.
bool isDirectory(const std::string& path);

// Writes a text file as the C run time's text mode does on Windows, on every platform: each "\n"
// reaches the disk as CR LF. The bytes go to a temporary file in the same folder, renamed onto the
// final name only when every write and the close succeeded: no output ever exists truncated under
// its final name, and an earlier file of that name stays whole until it is replaced. A final path
// that is a device (not a regular file or a folder) is written in place. Every call to the system
// goes through outputFileSystem(); every failure is passed to recordOutputFailure with the final path.
class TTextWriter {
 public:
  TTextWriter() = default;
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;
  ~TTextWriter();

  // False when it cannot be opened (an empty path, a missing folder; a folder of that name where
  // the file is named only at close).
  bool open(const std::string& path);
  void write(std::string_view text);
  // Writes bytes as they are: their line ends are CR LF already (a writer that builds a large
  // text itself saves the conversion its lines would cost one by one).
  void writeRaw(std::string_view bytes);
  // True when every write, the close and the rename succeeded. On failure the temporary file is
  // removed and the final name is left as it was.
  bool close();

 private:
  bool flushBuffer();

  std::FILE* file = nullptr;
  std::string path;
  std::string temporaryPath;  // empty when writing in place or unnamed
  bool unnamed = false;       // named only at close, where the system can
  std::string buffer;
  bool failed = false;
};
