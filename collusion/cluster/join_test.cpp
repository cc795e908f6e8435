/*
 * Checks the prefix and length filters of the similarity join against worked values and a
 * brute-force comparison. The random test plays the join in miniature: it orders each set's chunks
 * rarest first, files the document under its prefix chunks, and gathers candidate pairs from each
 * chunk's holders. Every pair whose real similarity reaches the minimum must be among them;
 * surplus candidates are no failure.
 */
#include "cluster/join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "compare/compare.h"

namespace {

TEST(PrefixLength, TableOfSizesAndMinimums) {
  struct Case {
    int64_t size;
    int32_t minimum;
    int64_t prefix;
  };
  const Case cases[] = {
      {0, 5000, 0},      {1, 5000, 1},     {10, 5000, 6},   {10, 5001, 6},  // t = 0.4999, 0.5: ceil(5) = 5
      {10, 1, 10},       {10, 10000, 1},   {3, 10000, 1},   {100, 1000, 91},  // t = 0.0999: ceil(9.99) = 10
      {100, 1001, 91},   {100, 1002, 90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefixLength(c.size, c.minimum), c.prefix) << c.size << " at " << c.minimum;
  }
}

// Every pair of random sets whose similarity reaches the minimum shares a chunk of the prefixes
// in one global order, and passes the size filter: the join finds every pair the reports need.
TEST(CandidatePairs, FindEveryPairThatReachesTheMinimum) {
  std::mt19937 random(11);
  for (const int32_t minimum : {1, 500, 1000, 3333, 5000, 8000, 10000}) {
    std::vector<std::vector<uint32_t>> sets(60);
    for (auto& set : sets) {
      std::set<uint32_t> chunks;
      // At most 40 chunks from 60 possible, so the loop that draws distinct ones can end.
      const int size = 1 + static_cast<int>(random() % 40);
      // A small universe, so that many pairs overlap much.
      while (static_cast<int>(chunks.size()) < size) chunks.insert(random() % 60);
      set.assign(chunks.begin(), chunks.end());
    }
    // Rarest first, ties by number.
    std::vector<int> holders(60, 0);
    for (const auto& set : sets) {
      for (const uint32_t chunk : set) ++holders[chunk];
    }
    std::vector<std::vector<TSizedDocument>> postings(60);
    for (size_t d = 0; d < sets.size(); ++d) {
      std::vector<uint32_t> order = sets[d];
      // Ties need the fixed rule: were equally rare chunks ordered differently in two documents,
      // their prefixes could miss each other.
      std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return holders[a] != holders[b] ? holders[a] < holders[b] : a < b;
      });
      order.resize(static_cast<size_t>(prefixLength(static_cast<int64_t>(order.size()), minimum)));
      for (const uint32_t chunk : order) {
        // The size is that of the whole set, not of the prefix, because the length filter bounds
        // the similarity of whole sets. Documents arrive in ascending order, as candidatePairs
        // requires.
        postings[chunk].push_back(TSizedDocument{static_cast<int32_t>(d), static_cast<int64_t>(sets[d].size())});
      }
    }
    // A set, since a pair turns up once for each prefix chunk it shares.
    std::set<std::pair<int32_t, int32_t>> found;
    std::vector<int32_t> pairs;
    for (const auto& holdersOfChunk : postings) {
      pairs.clear();
      candidatePairs(holdersOfChunk, 3, minimum, pairs);
      for (size_t k = 0; k < pairs.size(); k += 2) found.emplace(pairs[k], pairs[k + 1]);
    }
    for (size_t i = 0; i < sets.size(); ++i) {
      for (size_t j = i + 1; j < sets.size(); ++j) {
        std::vector<uint32_t> shared;
        std::set_intersection(sets[i].begin(), sets[i].end(), sets[j].begin(), sets[j].end(),
                              std::back_inserter(shared));
        const int64_t common = static_cast<int64_t>(shared.size());
        if (pairSimilarity(static_cast<int64_t>(sets[i].size()), static_cast<int64_t>(sets[j].size()), common) <
            minimum) {
          continue;
        }
        EXPECT_TRUE(found.count({static_cast<int32_t>(i), static_cast<int32_t>(j)}))
            << "pair " << i << ", " << j << " at " << minimum;
      }
    }
  }
}

TEST(CandidatePairs, ModeTwoPairsOnlyTheFirstDocument) {
  std::vector<int32_t> pairs;
  candidatePairs({{0, 10}, {3, 10}, {5, 10}}, 2, 0, pairs);
  EXPECT_EQ(pairs, (std::vector<int32_t>{0, 3, 0, 5}));
  pairs.clear();
  // Without document 0 as first holder, mode 2 yields nothing.
  candidatePairs({{1, 10}, {3, 10}}, 2, 0, pairs);
  EXPECT_TRUE(pairs.empty());
  // Sizes 10 and 30 cannot reach one half.
  candidatePairs({{1, 10}, {3, 30}}, 3, 5000, pairs);
  // 4999 * 30 = 149970 exceeds 10000 * 10, so the length filter drops the pair.
  EXPECT_TRUE(pairs.empty());
}

}  // namespace
