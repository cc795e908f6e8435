// Postings are read by start[k] .. start[k + 1], and readers rely on the order within a key (the
// comparison walks a chunk's documents back from the last).
#include "base/postings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Feeds buildPostings short lists of keys and items and compares the whole of start and items with
// results worked out by hand. The visit lambdas loop over fixed data, so both passes see the same
// sequence, as the counting sort requires. Calls of itemOf are counted to show that counting
// leaves it alone.
TEST(Postings, GroupsItemsByKeyInTheOrderGiven) {
  struct Case {
    const char* what;
    size_t keys;
    std::vector<std::pair<size_t, char>> emitted;  // key, item
    std::vector<uint32_t> start;
    std::string items;
  };
  // With keys 3, 1, 3 for x, y, z, key 1 holds place 0 and key 3 places 1 and 2, hence "yxz"; an
  // empty key has equal start and end.
  const Case cases[] = {
      {"no keys", 0, {}, {0}, ""},
      {"keys without items", 3, {}, {0, 0, 0, 0}, ""},
      {"one key", 1, {{0, 'a'}, {0, 'b'}, {0, 'c'}}, {0, 3}, "abc"},
      {"empty keys first, between and last", 5, {{3, 'x'}, {1, 'y'}, {3, 'z'}}, {0, 0, 1, 1, 3, 3}, "yxz"},
      {"stable within each key", 3, {{2, 'a'}, {0, 'b'}, {2, 'c'}, {0, 'd'}, {1, 'e'}, {2, 'f'}}, {0, 2, 3, 6}, "bdeacf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> start = {7, 7};  // whatever they held before is replaced
    std::vector<char> items = {'?'};
    buildPostings(
        c.keys,
        [&](auto&& emit) {
          for (const auto& [key, item] : c.emitted) emit(key, item);
        },
        start, items);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(std::string(items.begin(), items.end()), c.items);
  }
}

TEST(Postings, OnlyThePlacingPassMakesItems) {
  const std::vector<size_t> keyOf = {1, 0, 1};
  int made = 0;
  std::vector<size_t> start;
  std::vector<std::string> items;
  buildPostings(
      2,
      [&](auto&& emit) {
        for (size_t i = 0; i < keyOf.size(); ++i) emit(keyOf[i], i);
      },
      start, items,
      [&](size_t i) {
        ++made;
        return "item" + std::to_string(i);
      });
  // Two passes over three items: 6 would mean the counting pass made items too.
  EXPECT_EQ(made, 3);
  EXPECT_EQ(start, (std::vector<size_t>{0, 1, 3}));
  EXPECT_EQ(items, (std::vector<std::string>{"item1", "item0", "item2"}));
}
