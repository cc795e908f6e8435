// Reading and writing text files with the text-mode conversion done here, and the program's exception.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/fileio.h"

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
// A file of more than largest bytes is tooLarge, without being read.
[[nodiscard]] TReadStatus readTextFileWithStatus(const std::string& path, std::string& text,
                                                 uint64_t largest = UINT64_MAX);

// The file's bytes as they are, by the same rules but for the line rule: for documents in formats
// of their own (zip archives, PDF), which a dropped CR would damage.
[[nodiscard]] TReadStatus readFileBytes(const std::string& path, std::string& bytes, uint64_t largest = UINT64_MAX);

// The line rule on bytes read as they are: a CR directly before an LF dropped, and a text that is
// not empty ends in "\n".
void toLineText(std::string& text);
// The line rule's first half alone, for a cut text.
void dropCrBeforeLf(std::string& text);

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
[[nodiscard]] bool readTextFileIfPresent(const std::string& path, std::string& text);

// For the settings, catalogue and lists files, after the line rule: a UTF-8 byte-order mark at
// the start is dropped and a CR not followed by LF ends a line, as editors of any platform write.
void toSettingsText(std::string& text);

// True when the file system reports a status for the path (file or directory).
bool pathExists(const std::string& path);
// True when the path names a directory.
bool isDirectory(const std::string& path);
// True when the path names a regular file (not a folder, FIFO or device, which could block a reader).
bool isRegularFile(const std::string& path);

// Writes a text file as the C run time's text mode does on Windows, on every platform: each "\n"
// reaches the disk as CR LF. A file appears under its final name only once complete, and only
// through close(): on Linux the bytes go to an unnamed file in the folder that close() links in
// place (or, when the name is taken, links under a temporary name that it renames onto the final
// one); elsewhere, or where the folder's file system has no unnamed files, to a temporary
// "~tx<pid>-<n>.tmp" in the same folder, created only where no file has that name yet (a number
// left by a killed run of the same process id is passed over) and renamed at close. So no output
// ever exists truncated under its final name, and an earlier file of that name stays whole until
// it is replaced.
//
// Only regular files are replaced. A character device under the final name (/dev/null, and on
// Windows NUL, CON, COM1, ... with any folder or extension) is written in place; a folder, FIFO,
// socket or other node is a failure, never opened, so a run never waits on one. Every call to the
// system goes through outputFileSystem(); every failure is passed to recordOutputFailure with the
// final path, and a temporary that cannot be removed after a failure with its own path, so that
// the run names it.
class TTextWriter {
 public:
  TTextWriter() = default;
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;
  // Discards what an open writer holds: a writer left by an exception (memory running out while a
  // page is built) never puts a part of a file under the name. One dropped without close() or
  // discard() otherwise is a lost output, and recorded as one.
  ~TTextWriter();

  // False when it cannot be opened (an empty path, a missing folder, a FIFO under the name; a
  // folder or FIFO of that name where the file is named only at close). A writer still open is
  // discarded first, as by the destructor.
  [[nodiscard]] bool open(const std::string& path);
  // The same for the file name in folder, which must outlive the writer's close or discard.
  [[nodiscard]] bool open(const TOutputFolder& folder, const std::string& name);
  void write(std::string_view text);
  // Writes bytes as they are: their line ends are CR LF already (a writer that builds a large
  // text itself saves the conversion its lines would cost one by one).
  void writeRaw(std::string_view bytes);
  // True when every write, the close and the naming succeeded; the only way a file gets its name.
  // On failure the temporary file is removed and the final name is left as it was.
  [[nodiscard]] bool close();
  // Drops what was written: the final name keeps what it held, and nothing is recorded unless a
  // temporary file cannot be removed.
  void discard();

 private:
  bool flushBuffer();
  bool openTemporary();
  bool linkUnderTemporaryName();
  void removeTemporary();

  TOutputFile file = kNoOutputFile;
  std::optional<TOutputFolder> ownFolder;  // the folder of a file opened by path
  const TOutputFolder* folder = nullptr;
  std::string name;
  std::string path;
  std::string temporaryPath;  // empty when writing in place or unnamed
  bool unnamed = false;       // named only at close, where the system can
  std::string buffer;
  bool failed = false;
  int exceptionsAtOpen = 0;  // exceptions in flight when opened: more at destruction mean unwinding
};
