// Walking a folder for the regular files below it.
#pragma once

#include <string>
#include <vector>

// A regular file found below a folder.
struct TFoundFile {
  // The folder and the subfolders down to the file, joined with joinPath, and the file's name, as the
  // program's file calls take them, in the name encoding: on Windows under ANSI names a name the code
  // page cannot spell is given by its short name where the volume keeps one.
  std::string directory;
  std::string name;
  // The path below the folder as a person reads it, "/" between the names (on Windows under ANSI
  // names a character the code page lacks reads "?").
  std::string relativePath;
};

enum class TFolderStatus { listed, missing, notFolder };

struct TFolderListing {
  TFolderStatus status = TFolderStatus::listed;
  // In byte order of relativePath.
  std::vector<TFoundFile> files;
  // The folder itself or subfolders that could not be listed (no permission, say), as joined paths.
  std::vector<std::string> unlisted;
};

// Every regular file below folder, recursively, and those symbolic links to regular files; links to
// folders are not followed, so that a link back up cannot make the walk endless. Separators that end
// folder are dropped ("texts/" and "texts\" list as "texts").
[[nodiscard]] TFolderListing regularFilesBelow(const std::string& folder);
