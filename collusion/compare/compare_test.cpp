// Pair choice, shared-chunk counts and the exact similarity arithmetic.
#include "compare/compare.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

#include "numbered_files.h"
#include "run_context.h"
#include "numbered.h"

namespace {

// Runs the whole path from configuration text to comparison, so the minimum is parsed as a run
// would parse it. set.sets reaches compareAll by reference and is read only after set.numbered()
// has returned. Tests call this repeatedly on one set, so numbered() has to bear being called
// again.
TComparison compareInMode(NumberedFiles& set, const char* mode, const char* minSimilarity = "0") {
  RunContext context({{"collusionMode", mode}, {"minSimilarity", minSimilarity}});
  TCompareGrams compare;
  compare.configure(context.environment->config);
  return compare.compareAll(set.numbered(), set.sets);
}

}  // namespace

TEST(Similarity, TenThousandthsAreTheExactProductTruncated) {
  struct Case { int32_t chunks1; int32_t chunks2; int32_t common; int32_t want; };
  const Case cases[] = {
      {4, 4, 3, 5999},        // 3/5: the double just below 0.6
      {50, 79, 29, 2899},     // 29/100
      {617, 5000, 617, 1233}, // 617/5000
      {40, 60, 20, 2500},     // 1/4, exact in binary
      {120, 80, 20, 1111},    // 20/180
      {3, 3, 3, 10000},
      {5, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.common << " of " << c.chunks1 << " and " << c.chunks2);
    NumberedFiles set;
    set.addCounted("a", c.chunks1);
    // The offset chunks1 - common makes b start inside a's run of chunks, so exactly common of
    // them overlap: for 50, 79 and 29 it is 21, and the union is 50 + 79 - 29 = 100.
    set.addCounted("b", c.chunks2, c.chunks1 - c.common);
    const TComparison comparison = compareInMode(set, "3");
    ASSERT_EQ(comparison.pairs.size(), 1u);
    EXPECT_EQ(comparison.pairs[0].common, c.common);
    EXPECT_EQ(comparison.pairs[0].similarity, c.want);
  }
}

TEST(Similarity, IntegerDivisionMatchesTheExtendedPrecisionUnit) {
  // The division below is a reference only where long double has the 64-bit significand
  // extendedRatio computes; elsewhere the two differ by rounding alone.
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937 random(12345);
  for (int i = 0; i < 200000; ++i) {
    const int64_t denominator = std::uniform_int_distribution<int64_t>(1, i % 2 ? 1000 : 3000000)(random);
    // The numerator stays within 1..denominator, the range extendedRatio divides bit by bit rather
    // than handing to the floating-point unit.
    const int64_t numerator = std::uniform_int_distribution<int64_t>(1, denominator)(random);
    const long double hardware = static_cast<long double>(numerator) / static_cast<long double>(denominator);
    ASSERT_EQ(extendedRatio(numerator, denominator), hardware) << numerator << "/" << denominator;
    const double rounded = static_cast<double>(hardware);
    // The reference product is exact: a 53-bit significand times 625 needs at most 63 bits, and
    // the remaining factor 16 only moves the exponent. The cast therefore truncates the true
    // product, as tenThousandths does with its shift.
    ASSERT_EQ(tenThousandths(rounded), static_cast<int32_t>(static_cast<long double>(rounded) * 10000))
        << numerator << "/" << denominator;
  }
}

TEST(CompareAll, ModesChooseThePairsInOrder) {
  struct Case { const char* mode; int documents; std::vector<std::string> pairs; };
  // With one document the first has no partner in either mode. With none, mode 3 computes -1 first
  // documents, which compareAll must treat as zero.
  const Case cases[] = {
      {"3", 4, {"d0.d1", "d0.d2", "d0.d3", "d1.d2", "d1.d3", "d2.d3"}},
      {"2", 4, {"d0.d1", "d0.d2", "d0.d3"}},
      {"3", 1, {}},
      {"2", 1, {}},
      {"3", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.documents << " documents");
    NumberedFiles set;
    // Any two documents share one chunk of two each, so every pair scores 1 / (2 + 2 - 1),
    // truncated to 3333.
    for (int i = 0; i < c.documents; ++i) set.add(numbered("d", i), {"shared", numbered("own", i)});
    const TFiles& files = set.numbered();
    const TComparison comparison = compareInMode(set, c.mode);
    std::vector<std::string> pairs;
    for (const TPairResult& pair : comparison.pairs) {
      pairs.push_back(files.document(pair.first)->fileName() + "." + files.document(pair.second)->fileName());
      EXPECT_EQ(pair.common, 1);
      EXPECT_EQ(pair.similarity, 3333);
    }
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(comparison.compared, static_cast<int64_t>(c.pairs.size()));
  }
}

TEST(CompareAll, MinimumSimilarityKeepsThePairsAtOrAboveItAndCountsEvery) {
  NumberedFiles set;
  set.addCounted("a", 4);
  set.addCounted("b", 4, 1);    // 3 of 5 shared with a: 0.6
  set.addCounted("c", 4, 100);  // nothing shared
  for (const char* minimum : {"0.5999", "0.6"}) {
    SCOPED_TRACE(minimum);
    const TComparison comparison = compareInMode(set, "3", minimum);
    // The double nearest 3/5 lies just below it and truncates to 5999, so a minimum of 0.6 drops
    // the pair although the ratio is mathematically equal. The coarse check in compareAll lets it
    // through (30000 against 5999 * 5 = 29995), leaving the decision to the exact value.
    ASSERT_EQ(comparison.pairs.size(), std::string(minimum) == "0.5999" ? 1u : 0u);
    EXPECT_EQ(comparison.compared, 3);
  }
}

TEST(CompareAll, SwappingTheDocumentsSwapsOnlyTheCounts) {
  NumberedFiles forwardSet;
  forwardSet.addCounted("big", 9);
  forwardSet.addCounted("small", 4, 7);
  NumberedFiles backwardSet;
  backwardSet.addCounted("small", 4, 7);
  backwardSet.addCounted("big", 9);
  const TComparison forward = compareInMode(forwardSet, "3");
  const TComparison backward = compareInMode(backwardSet, "3");
  ASSERT_EQ(forward.pairs.size(), 1u);
  ASSERT_EQ(backward.pairs.size(), 1u);
  // The chunk counts follow a document's position in the pair, while the union, 9 + 4 - 2 = 11
  // either way round, does not.
  EXPECT_EQ(forward.pairs[0].chunks1, backward.pairs[0].chunks2);
  EXPECT_EQ(forward.pairs[0].chunks2, backward.pairs[0].chunks1);
  EXPECT_EQ(forward.pairs[0].common, 2);
  EXPECT_EQ(backward.pairs[0].common, 2);
  EXPECT_EQ(forward.pairs[0].similarity, 1818);  // 2/11
  EXPECT_EQ(backward.pairs[0].similarity, 1818);
}
