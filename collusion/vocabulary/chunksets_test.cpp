// What is read off numbered chunk sets: the chunks two documents share.
#include "vocabulary/chunksets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numbered.h"
#include "numbered_files.h"

TEST(SharedChunks, EachSharedChunkOnceInDescendingByteOrder) {
  NumberedFiles set;
  set.add("a.txt", {"x", "y", "z", "y", "z", "z", "z", "a b"});
  set.add("b.txt", {"z", "x", "a b", "y", "q"});
  set.add("c.txt", {"q"});
  std::vector<std::string_view> chunks{"stale"};
  sharedChunks(set.set(0), set.set(1), *set.dictionary, chunks);
  EXPECT_EQ(chunks, (std::vector<std::string_view>{"z", "y", "x", "a b"}));
  sharedChunks(set.set(1), set.set(0), *set.dictionary, chunks);
  EXPECT_EQ(chunks, (std::vector<std::string_view>{"z", "y", "x", "a b"}));
  sharedChunks(set.set(0), set.set(2), *set.dictionary, chunks);
  EXPECT_TRUE(chunks.empty());
}

// Documents far apart in size take another way to the same shared chunks.
TEST(SharedChunks, AShortDocumentAgainstALongOneFindsTheSameChunks) {
  NumberedFiles set;
  std::vector<std::string> many;
  for (int i = 0; i < 400; ++i) many.push_back(numbered("m", i));
  set.add("long.txt", many);
  set.add("short.txt", {"m0", "m399", "m17", "m170", "not in the long one", "a"});
  set.add("none.txt", {"zz"});
  set.add("twenty.txt", std::vector<std::string>(many.begin() + 100, many.begin() + 120));
  set.add("hundred.txt", std::vector<std::string>(many.begin() + 100, many.begin() + 200));
  for (const auto& [other, expected] : std::vector<std::pair<int, std::vector<std::string_view>>>{
           {1, {"m399", "m170", "m17", "m0"}}, {2, {}}}) {
    std::vector<std::string_view> chunks{"stale"};
    sharedChunks(set.set(0), set.set(other), *set.dictionary, chunks);
    EXPECT_EQ(chunks, expected);
    sharedChunks(set.set(other), set.set(0), *set.dictionary, chunks);
    EXPECT_EQ(chunks, expected);
  }
  // Twenty in a row of the four hundred, and the walk through both for a document not that short.
  for (const int other : {3, 4}) {
    std::vector<std::string_view> chunks;
    sharedChunks(set.set(other), set.set(0), *set.dictionary, chunks);
    std::vector<std::string> expected;
    for (int i = other == 3 ? 119 : 199; i >= 100; --i) expected.push_back(numbered("m", i));
    EXPECT_EQ(std::vector<std::string>(chunks.begin(), chunks.end()), expected);
  }
}
