// Trimming and path naming, the helpers every layer leans on.
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/paths.h"

// Tables of inputs drive trim, nameBeforeLastDot and numberedPath; SCOPED_TRACE puts the input in
// a failure message, and EXPECT lets the remaining rows run.
TEST(Trim, RemovesOnlyOuterCharactersOfTheSet) {
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"  key \t", "key"},
      {" \r\n\t", ""},
      {"", ""},
      {" a b ", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trim(c.in, " \n\r\t"), c.want);
  }
}

TEST(Paths, NameBeforeLastDotAndNumberedNames) {
  struct Case { const char* path; const char* stem; const char* second; };
  const Case cases[] = {
      {"essay.txt", "essay", "essay~2.txt"},
      {"a.b.txt", "a.b", "a.b~2.txt"},
      {"README", "README", "README~2"},
      {"dir.d\\name.voc", "dir.d\\name", "dir.d\\name~2.voc"},
      {".hidden", "", "~2.hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(nameBeforeLastDot(c.path), c.stem);
    // The number goes before the last dot: "a.b.txt" with 2 keeps "a.b" and ".txt" around "~2"; a
    // name without a dot gets it at the end.
    EXPECT_EQ(numberedPath(c.path, 2), c.second);
  }
  // A dot in a folder name is no extension.
  EXPECT_EQ(numberedPath("dir.d/name", 3), "dir.d/name~3");
}
