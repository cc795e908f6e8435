// Walking a folder of submissions, one folder at a time through the system's listing.
#include "base/folders.h"

#include <algorithm>

#include "base/filestatus.h"
#include "base/paths.h"
#include "base/system.h"

namespace {

// A folder still to be listed.
struct TPending {
  std::string directory;
  std::string relativePath;  // empty for the folder itself
};

std::string below(const std::string& relativePath, const std::string& name) {
  return relativePath.empty() ? name : relativePath + "/" + name;
}

}  // namespace

TFolderListing regularFilesBelow(const std::string& folder) {
  TFolderListing listing;
  const std::string top = withoutTrailingSeparators(folder);
  if (!isDirectory(top)) {
    listing.status = pathExists(top) ? TFolderStatus::notFolder : TFolderStatus::missing;
    return listing;
  }
  std::vector<TPending> pending{{top, ""}};
  std::vector<TFolderEntry> entries;
  // A list rather than recursion: a deep tree cannot exhaust the stack.
  while (!pending.empty()) {
    const TPending at = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    if (!listFolder(at.directory, at.relativePath.empty(), entries)) listing.unlisted.push_back(at.directory);
    for (const TFolderEntry& entry : entries) {
      if (entry.folder) {
        pending.push_back({joinPath(at.directory, entry.name), below(at.relativePath, entry.shown)});
      } else {
        listing.files.push_back({at.directory, entry.name, below(at.relativePath, entry.shown)});
      }
    }
  }
  std::sort(listing.files.begin(), listing.files.end(), [](const TFoundFile& a, const TFoundFile& b) {
    if (a.relativePath != b.relativePath) return a.relativePath < b.relativePath;
    return a.directory != b.directory ? a.directory < b.directory : a.name < b.name;
  });
  std::sort(listing.unlisted.begin(), listing.unlisted.end());
  return listing;
}
