// The hash is pinned to XXH64's published values so that no build or width can change it.
#include "base/hash.h"

#include <gtest/gtest.h>

#include <string>

TEST(Hash64, MatchesXxh64AtEveryLengthClass) {
  struct Case { std::string in; uint64_t want; };
  const Case cases[] = {
      {"", 0xef46db3751d8e999ull},
      {"a", 0xd24ec4f1a98c6e5bull},
      {"abc", 0x44bc2cf5ad770999ull},
      {"the quick brown", 0xf7ddf37e33344503ull},
      {"Nobody inspects the spammish repetition", 0xfbcea83c8a378bf1ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(hash64(c.in), c.want);
  }
}

TEST(Hash64, SeedsGiveIndependentValues) {
  EXPECT_EQ(hash64("abc", 0), hash64("abc"));
  EXPECT_NE(hash64("abc", 1), hash64("abc"));
  EXPECT_NE(hash64(std::string(40, 'x'), 1), hash64(std::string(40, 'x')));
}

TEST(Hash64, HighBytesAreHashedAsUnsigned) {
  EXPECT_EQ(hash64(std::string("\xe9t\xe9 \xa0", 5)), 0xc6c93201b11ff4d4ull);
}
