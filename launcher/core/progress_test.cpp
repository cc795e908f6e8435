// Tests of the splash progress rules.
#include "progress.h"

#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

namespace {

TEST(Progress, StepSizeLimitAndPercentForTheDesignedFrame) {
  struct Case { int bar; int largest; int afterMaxStep; int percent; };
  const Case cases[] = {
      {1, 6, 7, 0},
      {2, 6, 8, 1},
      {132, 6, 138, 66},
      {133, 3, 136, 66},  // at the two-thirds mark the steps are already small
      {187, 3, 190, 93},
      {188, 3, 190, 94},  // a step past the limit stops at it
      {190, 3, 190, 95},
      {200, 3, 190, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    EXPECT_EQ(LargestStep(200, c.bar), c.largest);
    EXPECT_EQ(SteppedWidth(200, c.bar, c.largest), c.afterMaxStep);
    EXPECT_EQ(ProgressPercent(200, c.bar), c.percent);
  }
  EXPECT_EQ(LargestStep(10, 6), 3);  // 10 * 2 / 3 truncates to 6
  EXPECT_EQ(ProgressPercent(0, 5), 0);
}

TEST(Progress, RandomBetweenDrawsEveryValueOfTheClosedRange) {
  std::srand(7);
  std::set<int> seen;
  for (int i = 0; i < 600; ++i) {
    const int v = RandomBetween(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(RandomBetween(5, 5), 5);
  EXPECT_EQ(RandomBetween(3, 1), 3);
}

// A bar stepped as the splash steps it grows, slows after two thirds and rests at the limit.
TEST(Progress, ABarSteppedToTheEndRestsAtTheLimit) {
  std::srand(11);
  int bar = 1;
  for (int i = 0; i < 200; ++i) {
    const int largest = LargestStep(200, bar);
    const int next = SteppedWidth(200, bar, RandomBetween(1, largest));
    if (bar < 190) {
      EXPECT_GT(next, bar);
    }
    EXPECT_LE(next - bar, bar < 133 ? 6 : 3);
    EXPECT_LE(next, 190);
    bar = next;
  }
  EXPECT_EQ(bar, 190);
  EXPECT_EQ(ProgressPercent(200, bar), 95);
}

}  // namespace
