// The calls to the system that differ between Windows and POSIX, under base's files, folders,
// console and memory: each platform has its file (system_posix.cpp, system_windows.cpp), and no
// other file of base asks which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fileio.h"

// What a path names, as far as reading and writing it goes.
enum class TNodeKind { absent, regular, folder, device, other };

struct TNode {
  TNodeKind kind = TNodeKind::absent;
  uint64_t size = 0;  // of a regular file
  int error = 0;      // errno when absent: ENOENT and ENOTDIR for none, EOVERFLOW for too large
};

// What path names. A separator that ends it is taken as the folder's (Windows' status query
// refuses one); on Windows the names the system keeps for its devices (NUL, CON, ...) are devices
// in any folder, as the system takes them.
[[nodiscard]] TNode nodeAt(const std::string& path);

// The file at path opened for binary reading, never waiting on a FIFO for a writer; none, with
// errno set, when it cannot be opened. What it names is asked again of the open file (nodeOf),
// since the name may have been replaced meanwhile.
[[nodiscard]] std::FILE* openForReading(const std::string& path);
[[nodiscard]] TNode nodeOf(std::FILE* file);

// Up to size bytes of an output file from offset on, for a file written unnamed and sent on to a
// device; -1 on an error, 0 at its end.
[[nodiscard]] long readOutputBack(TOutputFile file, uint64_t offset, char* data, size_t size);

// This process's number, asked once.
[[nodiscard]] unsigned long processNumber();

// One entry of a folder as listFolder gives it: name as the program's file calls take it (in the
// name encoding), and as a person reads it (where the two differ: a name the ANSI code page cannot
// spell reaches the file by its short name, and reads with "?" for what it lacks).
struct TFolderEntry {
  std::string name;
  std::string shown;
  bool folder = false;
};

// The regular files and folders in folder, links to files taken for their files and links to
// folders passed over, devices left out; false when it cannot be listed (what was listed stays).
// Below the top, a folder that became a link since it was seen is not entered.
[[nodiscard]] bool listFolder(const std::string& folder, bool top, std::vector<TFolderEntry>& entries);

// What the system reports of the memory this process can still get, before the bound of its
// address space; 0 when unknown.
[[nodiscard]] uint64_t systemAvailableMemory();
