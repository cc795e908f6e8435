// The study's chunk dictionary filled from several threads at once.
#include "vocabulary/chunkdictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/words.h"
#include "numbered.h"

// Threads adding overlapping blocks at once, often wanting the same shards: every chunk gets one
// number, the same wherever and by whichever thread it was added, and distinct chunks distinct ones.
TEST(ChunkDictionary, ThreadsAddingAtOnceAgreeOnEveryNumber) {
  constexpr int threads = 4;
  constexpr int distinct = 3000;
  std::vector<std::string> texts;
  for (int i = 0; i < distinct; ++i) texts.push_back(numbered("w", i) + numbered(" x", i % 7));
  TChunkDictionary dictionary;
  std::vector<std::vector<uint32_t>> numbers(threads);
  std::vector<std::vector<int>> added(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::vector<std::string_view> chunks;
      std::vector<uint64_t> hashes;
      std::vector<uint32_t> block;
      // Each thread adds every chunk, starting at a different place, in blocks of a few hundred.
      for (int k = 0; k < distinct; ++k) {
        const int i = (k + t * distinct / threads) % distinct;
        chunks.push_back(texts[static_cast<size_t>(i)]);
        hashes.push_back(chunkHash(chunks.back()));
        added[static_cast<size_t>(t)].push_back(i);
        if (chunks.size() == 300 || k + 1 == distinct) {
          dictionary.addAll(chunks, hashes, block);
          numbers[static_cast<size_t>(t)].insert(numbers[static_cast<size_t>(t)].end(), block.begin(), block.end());
          chunks.clear();
          hashes.clear();
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(dictionary.size(), static_cast<uint32_t>(distinct));
  std::map<int, uint32_t> numberOf;
  std::map<uint32_t, int> chunkOf;
  for (int t = 0; t < threads; ++t) {
    ASSERT_EQ(numbers[static_cast<size_t>(t)].size(), added[static_cast<size_t>(t)].size());
    for (size_t k = 0; k < numbers[static_cast<size_t>(t)].size(); ++k) {
      const int i = added[static_cast<size_t>(t)][k];
      const uint32_t number = numbers[static_cast<size_t>(t)][k];
      EXPECT_EQ(dictionary.chunk(number), texts[static_cast<size_t>(i)]);
      const auto [place, fresh] = numberOf.emplace(i, number);
      if (!fresh) {
        EXPECT_EQ(place->second, number) << i;
      }
      chunkOf.emplace(number, i);
    }
  }
  EXPECT_EQ(chunkOf.size(), static_cast<size_t>(distinct));
}
