// What a path names: files and folders, in any script, with the separator that ends a folder.
#include "base/filestatus.h"

#include <gtest/gtest.h>

#include <string>

#include "base/paths.h"
#include "base/reading.h"
#include "base/textwriter.h"
#include "temp_dir.h"

TEST(PathExists, FilesAndDirectoriesButNotEmptyOrMissing) {
  TempDir dir;
  EXPECT_TRUE(pathExists(dir.str()));
  EXPECT_TRUE(pathExists(dir.write("a.txt", "x")));
  EXPECT_FALSE(pathExists(dir.file("nope")));
  EXPECT_FALSE(pathExists(""));
}

// A folder given with the separator that ends it, as Windows users write one, is the folder.
TEST(PathExists, AFolderEndingInASeparatorIsTheFolder) {
  TempDir dir;
  for (const std::string& ending : {std::string("/"), std::string(1, kPathSeparator), std::string(2, kPathSeparator)}) {
    EXPECT_TRUE(isDirectory(dir.str() + ending)) << ending;
    EXPECT_TRUE(pathExists(dir.str() + ending)) << ending;
  }
}

// Students' names in every script, as their folders and the outputs named after them: read, written
// and listed by the names given (the wide calls on Windows, the bytes elsewhere).
TEST(TextFiles, NamesInEveryScriptAreReadAndWrittenAsGiven) {
  const char* const names[] = {"\xc5\x81ukasz Wi\xc5\x9bniewski", "Nguy\xe1\xbb\x85n Th\xe1\xbb\x8b H\xc6\xb0\xc6\xa1ng",
                               "\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7", "\xd8\xb9\xd9\x84\xd9\x8a"};
  TempDir dir;
  for (const std::string name : names) {
    SCOPED_TRACE(name);
    const std::string folder = dir.file(name);
    dir.write(name + "/essay.txt", "words\r\n");
    std::string text;
    EXPECT_EQ(readTextFileWithStatus(joinPath(folder, "essay.txt"), text), TReadStatus::read);
    EXPECT_EQ(text, "words\n");
    EXPECT_TRUE(isDirectory(folder + kPathSeparator));
    TTextWriter writer;
    ASSERT_TRUE(writer.open(joinPath(folder, name + ".voc")));
    writer.write("01 words\n");
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(readBytes(dir.file(name + "/" + name + ".voc")), "01 words\r\n");
  }
}
