// The study's distinct chunks, each stored once and known by a compact number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/hashslots.h"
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

  // One shard: each chunk's bytes once, in blocks that never move, so that growing copies no
  // chunk and touches no memory twice (first touches of fresh memory are what filling a
  // dictionary mostly costs), and a table of places by hash, at most half full. No counts: a
  // document counts its own chunks.
  class TShard {
   public:
    // The place of chunk (not empty) in the shard, added when new.
    int32_t add(std::string_view chunk, uint64_t hash);
    // A hint that a chunk of this hash comes next: its slot is fetched into the cache meanwhile.
    void prefetch(uint64_t hash) const { slots.prefetch(TTaggedEntry::tagOf(hash)); }
    std::string_view chunkAt(int32_t place) const { return chunks[static_cast<size_t>(place)]; }
    int32_t chunkCount() const { return static_cast<int32_t>(chunks.size()); }
    bool hasChunks() const { return !chunks.empty(); }
    // Frees the table once no chunk is added any more; chunkAt still works.
    void dropLookup() { slots.release(); }

   private:
    // A copy of chunk's bytes that stays where it is.
    std::string_view keep(std::string_view chunk);

    std::vector<std::unique_ptr<char[]>> blocks;
    char* blockFree = nullptr;
    size_t blockLeft = 0;
    std::vector<std::string_view> chunks;  // by place
    // Places by the upper half of the hash (the lower half picked the shard).
    THashSlots<TTaggedEntry, 1024> slots;
  };

  std::array<TShard, shardCount> shards;
  std::array<std::mutex, shardCount> locks;
  // After sorting: the number before sorting of each new number. Left unset until the sorting
  // threads write it, so that they share the first touch of its memory.
  std::unique_ptr<uint32_t[]> order;
  bool sorted = false;
};
