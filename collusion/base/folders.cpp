// Walking a folder: the system's folder listing, the only platform code that reads one.
#include "base/folders.h"

#include <algorithm>
#include <cerrno>

#include "base/paths.h"
#include "base/textfile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A folder still to be listed.
struct TPending {
  std::string directory;
  std::string relativePath;  // empty for the folder itself
#ifdef _WIN32
  std::wstring wide;  // the folder's own UTF-16 path, names the ANSI code page cannot spell included
#endif
};

std::string below(const std::string& relativePath, const std::string& name) {
  return relativePath.empty() ? name : relativePath + "/" + name;
}

#ifdef _WIN32

void listOne(const TPending& at, std::vector<TPending>& pending, TFolderListing& listing) {
  WIN32_FIND_DATAW data{};
  // The short name comes with the standard information: it reaches a name the code page cannot spell.
  const HANDLE find = FindFirstFileExW((at.wide + L"\\*").c_str(), FindExInfoStandard, &data, FindExSearchNameMatch,
                                       nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    // A drive's empty root has not even "." in it.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) listing.unlisted.push_back(at.directory);
    return;
  }
  do {
    const std::wstring_view longName = data.cFileName;
    if (longName == L"." || longName == L"..") continue;
    const DWORD attributes = data.dwFileAttributes;
    // Junctions and links to folders are never walked into; devices are no documents.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) continue;
    const std::string readable = nameFromSystem(data.cFileName, false);
    std::string reachable = nameFromSystem(data.cFileName, true);
    if (reachable.empty() && data.cAlternateFileName[0] != L'\0') {
      reachable = nameFromSystem(data.cAlternateFileName, true);
    }
    // Listed all the same: reading it then names it, rather than the walk passing it over unsaid.
    if (reachable.empty()) reachable = readable;
    if (readable.empty()) continue;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      pending.push_back(
          {joinPath(at.directory, reachable), below(at.relativePath, readable), at.wide + L"\\" + data.cFileName});
    } else {
      listing.files.push_back({at.directory, reachable, below(at.relativePath, readable)});
    }
  } while (FindNextFileW(find, &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) listing.unlisted.push_back(at.directory);
  FindClose(find);
}

#else

void listOne(const TPending& at, std::vector<TPending>& pending, TFolderListing& listing) {
  // Below the folder given, a name that became a link since it was seen is not followed either.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (at.relativePath.empty() ? 0 : O_NOFOLLOW);
  const int descriptor = ::open(at.directory.c_str(), flags);
  DIR* folder = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
  if (folder == nullptr) {
    if (descriptor >= 0) ::close(descriptor);
    listing.unlisted.push_back(at.directory);
    return;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) listing.unlisted.push_back(at.directory);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    // Gone since it was listed: passed over like anything else that is not there.
    if (::fstatat(::dirfd(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      pending.push_back({joinPath(at.directory, name), below(at.relativePath, name)});
      continue;
    }
    // A link is taken for the file it names, never for a folder.
    if (S_ISLNK(status.st_mode) && ::fstatat(::dirfd(folder), name.c_str(), &status, 0) != 0) continue;
    if (S_ISREG(status.st_mode)) listing.files.push_back({at.directory, name, below(at.relativePath, name)});
  }
  ::closedir(folder);
}

#endif

}  // namespace

TFolderListing regularFilesBelow(const std::string& folder) {
  TFolderListing listing;
  const std::string top = withoutTrailingSeparators(folder);
  if (!isDirectory(top)) {
    listing.status = pathExists(top) ? TFolderStatus::notFolder : TFolderStatus::missing;
    return listing;
  }
#ifdef _WIN32
  std::vector<TPending> pending{{top, "", systemWideName(top)}};
#else
  std::vector<TPending> pending{{top, ""}};
#endif
  // A list rather than recursion: a deep tree cannot exhaust the stack.
  while (!pending.empty()) {
    const TPending at = std::move(pending.back());
    pending.pop_back();
    listOne(at, pending, listing);
  }
  std::sort(listing.files.begin(), listing.files.end(), [](const TFoundFile& a, const TFoundFile& b) {
    if (a.relativePath != b.relativePath) return a.relativePath < b.relativePath;
    return a.directory != b.directory ? a.directory < b.directory : a.name < b.name;
  });
  std::sort(listing.unlisted.begin(), listing.unlisted.end());
  return listing;
}
