// Tests of a pair's figures: the ranking and the fractions.
#include "results/figures.h"

#include <gtest/gtest.h>

namespace {

TEST(Figures, RanksBySimilarityThenSharedChunksKeepingPairOrder) {
  // Position 1 leads with 2899. Of the three at 1000, position 2 shares 3 chunks and goes first,
  // while 0 and 3 share 2 each and keep their order.
  const std::vector<TPairResult> pairs = {
      {0, 1, 10, 10, 2, 1000}, {0, 2, 10, 10, 5, 2899}, {1, 2, 10, 10, 3, 1000}, {0, 3, 10, 10, 2, 1000},
      {1, 3, 10, 10, 0, 0},
  };
  EXPECT_EQ(rankedPairs(pairs), (std::vector<size_t>{1, 2, 0, 3, 4}));
}

TEST(Figures, FractionsHaveFourDigits) {
  // 5 needs zeros put before it; 10000 carries into the whole part.
  const std::pair<int32_t, const char*> cases[] = {{2899, "0.2899"}, {5, "0.0005"}, {10000, "1.0000"}, {0, "0.0000"}};
  for (const auto& [value, want] : cases) EXPECT_EQ(fractionText(value), want);
}

}  // namespace
