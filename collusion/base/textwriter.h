// Writing a text file whole or not at all, with the text-mode conversion done here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/fileio.h"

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
