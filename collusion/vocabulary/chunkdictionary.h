// The study's distinct chunks, each stored once and known by a compact number.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "vocabulary/vocabulary.h"

// Chunks are numbered as they are added; sortByBytes then renumbers them so that number order is
// the chunks' byte order, which lets a pair's shared chunks come out of a merge of two sorted
// number arrays already in its vocabulary file's order. Since only that final order is kept, the
// chunks live in shards picked by hash, each with its own lock, and documents cut on several
// threads add their chunks side by side.
class TChunkDictionary {
 public:
  // Sets numbers[i] to the number of chunks[i], whose TVocabulary::hashOf is hashes[i], adding the
  // chunks that are new; only before sortByBytes. Safe on several threads at once.
  void addAll(const std::vector<std::string_view>& chunks, const std::vector<uint64_t>& hashes,
              std::vector<uint32_t>& numbers);
  // Renumbers in byte order (unsigned bytes, a prefix first) and returns, for each number given
  // before, the new one, sorting on up to threads threads (0 all of them). The result may be
  // longer than size(): numbers never given have no meaning in it. No chunk can be added afterwards.
  std::vector<uint32_t> sortByBytes(int threads = 1);
  // The chunk numbered id; after sortByBytes, by its new number.
  std::string_view chunk(uint32_t id) const { return chunkOfNumber(sorted ? order[id] : id); }
  uint32_t size() const;

 private:
  static constexpr uint32_t shardBits = 6;
  static constexpr uint32_t shardCount = 1u << shardBits;
  static uint32_t shardOf(uint64_t hash) { return static_cast<uint32_t>(hash) & (shardCount - 1); }
  // A number is the chunk's place in its shard, then the shard.
  uint32_t numberOf(uint32_t shard, int32_t place) const;
  std::string_view chunkOfNumber(uint32_t number) const {
    return shards[number & (shardCount - 1)].chunkAt(static_cast<int32_t>(number >> shardBits));
  }

  std::array<TVocabulary, shardCount> shards;
  std::array<std::mutex, shardCount> locks;
  std::vector<uint32_t> order;  // after sorting: the number before sorting of each new number
  bool sorted = false;
};
