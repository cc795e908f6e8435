// Tests of the groups: the components of the similar pairs.
#include "results/groups.h"

#include <gtest/gtest.h>

namespace {

// A pair of a given similarity sharing something.
TPairResult pair(int32_t first, int32_t second, int32_t similarity) {
  // Both sides get the same figure, 100. The shared figure is 10 only for a positive similarity,
  // so pair(0, 1, 0) shares nothing while pair(1, 2, 1) does.
  return {first, second, 100, 100, similarity > 0 ? 10 : 0, similarity};
}

// Both pairs and strongest hold positions in the case's own pair list, not document indexes.
struct TWantGroup {
  std::vector<int32_t> members;
  std::vector<size_t> pairs;
  size_t strongest;
};

TEST(Groups, AreTheComponentsOfThePairsAtOrAboveTheMinimum) {
  struct Case {
    const char* name;
    std::vector<TPairResult> pairs;
    int32_t minimum;
    std::vector<TWantGroup> want;
  };
  // In the chain case positions 0, 2 and 3 reach 5000 and join 0-1-2-3; position 1, at 100, is
  // missing from the wanted pairs although both its documents are members. Position 2 is strongest
  // with 7000. In the order case three groups tie at 6000, so their first members 0, 3 and 5
  // decide.
  const Case cases[] = {
      {"a chain joins its ends, and the weak pair between them stays out",
       {pair(0, 1, 6000), pair(0, 2, 100), pair(1, 2, 7000), pair(2, 3, 6000)},
       5000,
       {{{0, 1, 2, 3}, {0, 2, 3}, 2}}},
      {"a pair at the minimum joins, one just below does not",
       {pair(0, 1, 4999), pair(2, 3, 5000)},
       5000,
       {{{2, 3}, {1}, 1}}},
      {"identical documents are one group; equals keep the first as strongest",
       {pair(0, 1, 10000), pair(0, 2, 10000), pair(0, 3, 10000), pair(1, 2, 10000), pair(1, 3, 10000),
        pair(2, 3, 10000)},
       5000,
       {{{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}, 0}}},
      {"most similar strongest pair first, then by first member",
       {pair(0, 7, 6000), pair(1, 2, 9000), pair(3, 4, 6000), pair(5, 6, 6000), pair(3, 5, 100)},
       5000,
       {{{1, 2}, {1}, 1}, {{0, 7}, {0}, 0}, {{3, 4}, {2}, 2}, {{5, 6}, {3}, 3}}},
      {"at minimum 0 a pair that shares nothing joins nobody",
       {pair(0, 1, 0), pair(1, 2, 1)},
       0,
       {{{1, 2}, {1}, 1}}},
      {"no pair at the minimum: no group", {pair(0, 1, 100)}, 5000, {}},
      {"no pairs", {}, 5000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TGroup> groups = findGroups(c.pairs, c.minimum);
    // A wrong count ends the whole test here, which keeps the loop below from indexing past the
    // end of want.
    ASSERT_EQ(groups.size(), c.want.size());
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].members, c.want[i].members) << "group " << i;
      EXPECT_EQ(groups[i].pairs, c.want[i].pairs) << "group " << i;
      EXPECT_EQ(groups[i].strongest, c.want[i].strongest) << "group " << i;
    }
  }
}

}  // namespace
