// Pair choice, shared-chunk counts and the exact similarity arithmetic.
#include "compare/compare.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

#include "run_context.h"

namespace {

// A document whose vocabulary holds the given chunks once each.
void addDocument(TFiles& files, const std::string& name, std::initializer_list<const char*> chunks) {
  files.addFile(name, "in");
  for (const char* chunk : chunks) files.document(files.size() - 1)->addChunk(chunk);
}

void addCounted(TFiles& files, const std::string& name, int distinct, int sharedFrom = 0) {
  files.addFile(name, "in");
  for (int i = 0; i < distinct; ++i) files.document(files.size() - 1)->addChunk("c" + std::to_string(sharedFrom + i));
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
    TFiles files;
    addCounted(files, "a", c.chunks1);
    addCounted(files, "b", c.chunks2, c.chunks1 - c.common);
    TCompareGrams compare;
    TVocabulary common;
    const auto record = compare.comparePair(*files.document(0), *files.document(1), common);
    EXPECT_EQ(record->lookup("commonChunks"), std::to_string(c.common));
    EXPECT_EQ(record->lookup("similarity"), std::to_string(c.want));
  }
}

TEST(Similarity, IntegerDivisionMatchesTheExtendedPrecisionUnit) {
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937 random(12345);
  for (int i = 0; i < 200000; ++i) {
    const int64_t denominator = std::uniform_int_distribution<int64_t>(1, i % 2 ? 1000 : 3000000)(random);
    const int64_t numerator = std::uniform_int_distribution<int64_t>(1, denominator)(random);
    const long double hardware = static_cast<long double>(numerator) / static_cast<long double>(denominator);
    ASSERT_EQ(extendedRatio(numerator, denominator), hardware) << numerator << "/" << denominator;
    const double rounded = static_cast<double>(hardware);
    ASSERT_EQ(tenThousandths(rounded), static_cast<int32_t>(static_cast<long double>(rounded) * 10000))
        << numerator << "/" << denominator;
  }
}

TEST(ComparePair, FillsTheRecordAndCollectsSharedChunks) {
  TFiles files;
  addDocument(files, "a.txt", {"x", "y", "z"});
  files.document(0)->addChunk("y");
  for (int i = 0; i < 4; ++i) files.document(0)->addChunk("z");
  addDocument(files, "b.txt", {"x", "y", "z"});
  addDocument(files, "c.txt", {"q"});
  addDocument(files, "d.txt", {});
  TCompareGrams compare;

  TVocabulary common;
  auto record = compare.comparePair(*files.document(0), *files.document(1), common);
  EXPECT_EQ(record->count(), 6);
  EXPECT_EQ(record->lookup("file1Name"), "a.txt");
  EXPECT_EQ(record->lookup("file2Name"), "b.txt");
  EXPECT_EQ(record->lookup("chunksInDoc1"), "3");
  EXPECT_EQ(record->lookup("commonChunks"), "3");
  EXPECT_EQ(record->lookup("similarity"), "10000");
  EXPECT_EQ(common.chunkCount(), 3);
  EXPECT_EQ(common.occurrences("z"), 1);

  record = compare.comparePair(*files.document(2), *files.document(0), common);
  EXPECT_EQ(record->lookup("commonChunks"), "0");
  EXPECT_EQ(record->lookup("similarity"), "0");
  EXPECT_FALSE(common.hasChunks());

  record = compare.comparePair(*files.document(3), *files.document(2), common);
  EXPECT_EQ(record->lookup("chunksInDoc1"), "0");
  EXPECT_EQ(record->lookup("chunksInDoc2"), "1");
  EXPECT_EQ(record->lookup("similarity"), "0");
}

TEST(CompareAll, ModesChooseThePairsInOrder) {
  struct Case { const char* mode; int documents; std::vector<std::string> pairs; };
  const Case cases[] = {
      {"3", 4, {"d0.d1", "d0.d2", "d0.d3", "d1.d2", "d1.d3", "d2.d3"}},
      {"2", 4, {"d0.d1", "d0.d2", "d0.d3"}},
      {"3", 1, {}},
      {"2", 1, {}},
      {"3", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.documents << " documents");
    RunContext context({{"collusionMode", c.mode}});
    TFiles files;
    for (int i = 0; i < c.documents; ++i) addDocument(files, "d" + std::to_string(i), {"shared", "own"});
    TReports reports;
    TCompareGrams compare;
    compare.configure(context.environment->config);
    EXPECT_EQ(compare.compareAll(files, reports), static_cast<int32_t>(c.pairs.size()));
    std::vector<std::string> pairs;
    for (const TPairResult& pair : compare.pairResults()) {
      pairs.push_back(files.document(pair.first)->fileName() + "." + files.document(pair.second)->fileName());
    }
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(compare.pairsCompared(), static_cast<int64_t>(c.pairs.size()));
  }
}

TEST(CompareAll, SwappingTheDocumentsSwapsOnlyNamesAndCounts) {
  RunContext context({{"collusionMode", "3"}});
  TFiles files;
  addCounted(files, "big", 9);
  addCounted(files, "small", 4, 7);
  TReports reports;
  TCompareGrams compare;
  TVocabulary common;
  const auto forward = compare.comparePair(*files.document(0), *files.document(1), common);
  const auto backward = compare.comparePair(*files.document(1), *files.document(0), common);
  EXPECT_EQ(forward->lookup("chunksInDoc1"), backward->lookup("chunksInDoc2"));
  EXPECT_EQ(forward->lookup("commonChunks"), "2");
  EXPECT_EQ(forward->lookup("commonChunks"), backward->lookup("commonChunks"));
  EXPECT_EQ(forward->lookup("similarity"), backward->lookup("similarity"));
  EXPECT_EQ(forward->lookup("similarity"), "1818");  // 2/11
}
