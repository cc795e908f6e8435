// Reading files: the one line-reading rule every reader of text follows, and the bytes of the rest.
#pragma once

#include <cstdint>
#include <string>

#include "base/exception.h"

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
