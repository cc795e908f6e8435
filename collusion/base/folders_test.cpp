// The regular files below a folder: order, names, what is passed over and folders that are none.
#include "base/folders.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "temp_dir.h"

#include "base/reading.h"

#ifdef _WIN32
#include <windows.h>

#include "base/widenames.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The tests build small trees in a TempDir, walk them with regularFilesBelow and check the status,
// the files and the folders that could not be listed. relativePaths keeps the listing's own order,
// so comparing its result checks the sorting as well as the content. Cases that need links, FIFOs
// or permission bits run outside Windows; on Windows a fixture creates names through the wide
// calls, and its tests choose a name encoding before they walk.
std::vector<std::string> relativePaths(const TFolderListing& listing) {
  std::vector<std::string> paths;
  for (const TFoundFile& file : listing.files) paths.push_back(file.relativePath);
  return paths;
}

}  // namespace

TEST(RegularFilesBelow, EveryFileAtAnyDepthInByteOrderOfItsPathBelowTheFolder) {
  TempDir dir;
  // Created out of order; "." sorts before "/", upper case before lower case.
  for (const char* name : {"b/z.txt", "a/b/c.txt", "a/b.txt", "a.txt", "Z.txt", "a-b/x.txt", "empty/.keep"}) {
    dir.write(name, "x");
  }
  // A folder that holds only folders adds nothing to the listing, neither a file nor an unlisted
  // path.
  std::filesystem::create_directories(dir.file("no-files/inside"));
  const TFolderListing listing = regularFilesBelow(dir.str());
  EXPECT_EQ(listing.status, TFolderStatus::listed);
  EXPECT_TRUE(listing.unlisted.empty());
  // After the shared "a" the next byte decides: "-" is 0x2D, "." is 0x2E and "/" is 0x2F, so
  // a-b/x.txt precedes a.txt, which precedes a/b.txt. The walk takes folders from a stack, so this
  // order comes from its final sort alone.
  EXPECT_EQ(relativePaths(listing), (std::vector<std::string>{"Z.txt", "a-b/x.txt", "a.txt", "a/b.txt", "a/b/c.txt",
                                                              "b/z.txt", "empty/.keep"}));
  // Read as the folder joined with each subfolder's name.
  const TFoundFile& deepest = listing.files[4];
  EXPECT_EQ(deepest.directory, joinPath(joinPath(dir.str(), "a"), "b"));
  EXPECT_EQ(deepest.name, "c.txt");
  EXPECT_EQ(listing.files[0].directory, dir.str());
}

TEST(RegularFilesBelow, SeparatorsEndingTheFolderAreDropped) {
  TempDir dir;
  dir.write("sub/a.txt", "x");
  for (const std::string& folder : {dir.str() + "/", dir.str() + "//", dir.str() + kPathSeparator}) {
    SCOPED_TRACE(folder);
    const TFolderListing listing = regularFilesBelow(folder);
    ASSERT_EQ(listing.files.size(), 1u);
    EXPECT_EQ(listing.files[0].directory, joinPath(dir.str(), "sub"));
  }
}

TEST(RegularFilesBelow, AMissingFolderOrAFileIsNoFolder) {
  TempDir dir;
  dir.write("file.txt", "x");
  EXPECT_EQ(regularFilesBelow(dir.file("missing")).status, TFolderStatus::missing);
  // The status checks answer false for an empty path without asking the system, so it counts as
  // missing and not as the current folder.
  EXPECT_EQ(regularFilesBelow("").status, TFolderStatus::missing);
  const TFolderListing file = regularFilesBelow(dir.file("file.txt"));
  EXPECT_EQ(file.status, TFolderStatus::notFolder);
  EXPECT_TRUE(file.files.empty());
}

#ifndef _WIN32
TEST(RegularFilesBelow, LinksToFilesAreTakenLinksToFoldersAndOtherNodesAreNot) {
  TempDir dir;
  const std::string root = dir.file("root");
  // root is a subfolder so that outside can lie beside it: b.txt is then reachable from root
  // through links only.
  dir.write("root/sub/a.txt", "x");
  dir.write("outside/b.txt", "x");
  ASSERT_EQ(::symlink(dir.file("outside/b.txt").c_str(), dir.file("root/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink(root.c_str(), dir.file("root/sub/loop").c_str()), 0);  // endless if followed
  ASSERT_EQ(::symlink(dir.file("outside").c_str(), dir.file("root/folder-link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("root/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("root/fifo").c_str(), 0600), 0);
  const TFolderListing listing = regularFilesBelow(root);
  EXPECT_EQ(relativePaths(listing), (std::vector<std::string>{"link.txt", "sub/a.txt"}));
  // Passing over a link or a FIFO is not a failure to list, so nothing is reported here.
  EXPECT_TRUE(listing.unlisted.empty());
  // The folder given is followed when it is a link itself.
  ASSERT_EQ(::symlink(root.c_str(), dir.file("given-link").c_str()), 0);
  EXPECT_EQ(relativePaths(regularFilesBelow(dir.file("given-link"))),
            (std::vector<std::string>{"link.txt", "sub/a.txt"}));
}

TEST(RegularFilesBelow, AFolderThatCannotBeListedIsNamedAndTheRestListed) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  TempDir dir;
  dir.write("shut/a.txt", "x");
  dir.write("open/b.txt", "x");
  // Mode 0 takes away the read permission that listing needs, while shut still has a status and is
  // found as a folder.
  ASSERT_EQ(::chmod(dir.file("shut").c_str(), 0), 0);
  const TFolderListing listing = regularFilesBelow(dir.str());
  ::chmod(dir.file("shut").c_str(), 0700);
  EXPECT_EQ(relativePaths(listing), (std::vector<std::string>{"open/b.txt"}));
  // Unlisted folders are given as joined paths, not relative to the folder walked.
  EXPECT_EQ(listing.unlisted, (std::vector<std::string>{joinPath(dir.str(), "shut")}));
}
#endif

#ifdef _WIN32
// A student's folder and file named in letters the ANSI code page may lack.
class NamesBeyondTheCodePage : public testing::Test {
 protected:
  void SetUp() override {
    // The wide calls put these exact letters on disk, whatever name encoding a test selects later.
    const std::wstring folder = systemWideName(dir.str()) + L"\\\u0141ukasz_4_assignsubmission_file_";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    file = folder + L"\\\u0141\u00f3d\u017a.txt";
    const HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(created, "text", 4, &written, nullptr);
    CloseHandle(created);
  }

  // The one file found is read by the name the walk gave.
  void expectReadable(const TFolderListing& listing) {
    ASSERT_EQ(listing.files.size(), 1u);
    std::string text;
    EXPECT_EQ(readTextFileWithStatus(joinPath(listing.files[0].directory, listing.files[0].name), text),
              TReadStatus::read);
    // The file holds four bytes and no line end; the reader supplies the final "\n".
    EXPECT_EQ(text, "text\n");
  }

  TempDir dir;
  std::wstring file;
};

TEST_F(NamesBeyondTheCodePage, AreSpeltWholeInUtf8) {
  // Set before the walk and alive until the test ends, because the names in the listing must be
  // opened under the encoding they were given in.
  const TScopedNameEncoding names(TNameEncoding::utf8);
  const TFolderListing listing = regularFilesBelow(dir.str());
  expectReadable(listing);
  // The literal is split before "d" because a hex escape takes every hex digit that follows, and
  // "d" is one.
  EXPECT_EQ(listing.files[0].relativePath, "\xc5\x81ukasz_4_assignsubmission_file_/\xc5\x81\xc3\xb3" "d\xc5\xba.txt");
}

TEST_F(NamesBeyondTheCodePage, AreReadByTheirShortNamesInTheAnsiCodePage) {
  BOOL lost = FALSE;
  char spelt[8] = {};
  // Without best fit, a letter the code page lacks sets lost instead of quietly turning into a
  // similar one.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u0141", -1, spelt, sizeof spelt, nullptr, &lost);
  if (!lost) GTEST_SKIP() << "this ANSI code page has \u0141";
  WCHAR shortName[MAX_PATH] = {};
  // Where no short name exists the call can succeed and return the long path unchanged, hence the
  // comparison as well as the test for 0.
  if (GetShortPathNameW(file.c_str(), shortName, MAX_PATH) == 0 || file == shortName) {
    GTEST_SKIP() << "this volume keeps no short names";
  }
  const TScopedNameEncoding names(TNameEncoding::ansi);
  const TFolderListing listing = regularFilesBelow(dir.str());
  // Opening must work through directory and name; the relativePath checked next contains "?",
  // which no Windows file name can.
  expectReadable(listing);
  // "?" where a best fit would have given another name ("L" for the letter).
  EXPECT_EQ(listing.files[0].relativePath.substr(0, 6), "?ukasz");
}
#endif
