// Adding chunks from several threads, and sorting them once so that their numbers compare as their
// bytes do.
#include "vocabulary/chunkdictionary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/parallel.h"
#include "base/postings.h"
#include "base/text.h"

namespace {

// A chunk's place in the order within the bucket of its first byte: its next twelve bytes as two
// big-endian numbers (zeros past its end), so that most comparisons are integer comparisons;
// equal keys compare the bytes.
struct TSortKey {
  uint64_t high;  // bytes 1 to 8
  uint32_t low;   // bytes 9 to 12
  uint32_t id;
};

size_t firstByte(std::string_view chunk) { return static_cast<unsigned char>(chunk[0]); }

}  // namespace

uint32_t TChunkDictionary::numberOf(uint32_t shard, int32_t place) const {
  // Numbers are 32 bits; a study that runs out of them has run out of memory long before at 32
  // bits, and is told so at 64.
  if (static_cast<uint32_t>(place) >= (1u << (32 - shardBits))) throw std::bad_alloc();
  const uint32_t number = (static_cast<uint32_t>(place) << shardBits) | shard;
  // The largest stays unused, so that one past every number, and their count, fit in 32 bits.
  if (number == UINT32_MAX) throw std::bad_alloc();
  return number;
}

namespace {
// Chunks are a few words: a block holds thousands, and a chunk longer than a quarter of one gets a
// block of its own.
constexpr size_t kBlockBytes = size_t{1} << 16;
}  // namespace

std::string_view TChunkDictionary::TShard::keep(std::string_view chunk) {
  if (chunk.size() > kBlockBytes / 4) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(chunk.size()));
    std::memcpy(blocks.back().get(), chunk.data(), chunk.size());
    return std::string_view(blocks.back().get(), chunk.size());
  }
  if (chunk.size() > blockLeft) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    blockFree = blocks.back().get();
    blockLeft = kBlockBytes;
  }
  std::memcpy(blockFree, chunk.data(), chunk.size());
  const std::string_view kept(blockFree, chunk.size());
  blockFree += chunk.size();
  blockLeft -= chunk.size();
  return kept;
}

int32_t TChunkDictionary::TShard::add(std::string_view chunk, uint64_t hash) {
  slots.makeRoom(chunks.size());
  const size_t slot = findTagged(slots, hash, [&](size_t place) { return chunks[place] == chunk; });
  if (!slots[slot].free()) return static_cast<int32_t>(slots[slot].number());
  // Places are numbered in 32 - shardBits bits (numberOf); one past them is refused there.
  chunks.push_back(keep(chunk));
  slots.fill(slot, TTaggedEntry::of(hash, chunks.size() - 1));
  return static_cast<int32_t>(chunks.size() - 1);
}

void TChunkDictionary::addAll(const std::vector<std::string_view>& chunks, const std::vector<uint64_t>& hashes,
                              std::vector<uint32_t>& numbers) {
  numbers.resize(chunks.size());
  // Grouped by shard, so that each lock is taken once per call rather than once per chunk.
  std::vector<uint32_t> start;
  std::vector<uint32_t> grouped;
  buildPostings(
      shardCount,
      [&](auto&& emit) {
        for (size_t i = 0; i < hashes.size(); ++i) emit(shardOf(hashes[i]), static_cast<uint32_t>(i));
      },
      start, grouped);
  const auto addToShard = [&](uint32_t shard) {
    TShard& table = shards[shard];
    // Read once: numbers are written meanwhile, and the compiler cannot tell they are elsewhere.
    const uint32_t first = start[shard];
    const uint32_t last = start[shard + 1];
    const uint32_t* const order = grouped.data();
    // The table is far larger than the cache: its slots are fetched a few chunks ahead.
    constexpr uint32_t ahead = 8;
    for (uint32_t k = first; k < std::min(first + ahead, last); ++k) table.prefetch(hashes[order[k]]);
    for (uint32_t k = first; k < last; ++k) {
      if (k + ahead < last) table.prefetch(hashes[order[k + ahead]]);
      const uint32_t i = order[k];
      numbers[i] = numberOf(shard, table.add(chunks[i], hashes[i]));
    }
  };
  // A shard that another thread holds is passed over and come back to: threads adding at once then
  // seldom wait for each other, and a wait for a lock costs more than a shard's few chunks.
  std::array<uint32_t, shardCount> pending;
  size_t left = 0;
  for (uint32_t shard = 0; shard < shardCount; ++shard) {
    if (start[shard] != start[shard + 1]) pending[left++] = shard;
  }
  while (left > 0) {
    size_t busy = 0;
    for (size_t p = 0; p < left; ++p) {
      const std::unique_lock<std::mutex> guard(locks[pending[p]], std::try_to_lock);
      if (guard.owns_lock()) {
        addToShard(pending[p]);
      } else {
        pending[busy++] = pending[p];
      }
    }
    if (busy == left) {
      // Every shard left is held: wait for the first.
      const std::lock_guard<std::mutex> guard(locks[pending[0]]);
      addToShard(pending[0]);
      std::copy(pending.begin() + 1, pending.begin() + static_cast<std::ptrdiff_t>(busy), pending.begin());
      --busy;
    }
    left = busy;
  }
}

uint32_t TChunkDictionary::size() const {
  uint32_t count = 0;
  for (const TShard& shard : shards) count += static_cast<uint32_t>(shard.chunkCount());
  return count;
}

std::vector<uint32_t> TChunkDictionary::sortByBytes(int threads) {
  const TParallelTasks parallel(threads);
  const auto nothing = [](size_t) {};
  // How many chunks of each shard start with each byte, on several threads.
  std::vector<std::array<size_t, 256>> firstBytes(shardCount);
  parallel.run(
      shardCount,
      [&](size_t s, int) {
        firstBytes[s].fill(0);
        const TShard& shard = shards[s];
        for (int32_t place = 0; place < shard.chunkCount(); ++place) ++firstBytes[s][firstByte(shard.chunkAt(place))];
      },
      nothing);
  // Buckets by first byte in byte order, each shard's keys in turn within a bucket, so that the
  // 256 buckets then sort apart; each key is made straight in its bucket.
  std::vector<size_t> bucketStart(257, 0);
  std::vector<std::array<size_t, 256>> next(shardCount);
  size_t position = 0;
  for (size_t b = 0; b < 256; ++b) {
    bucketStart[b] = position;
    for (uint32_t s = 0; s < shardCount; ++s) {
      next[s][b] = position;
      position += firstBytes[s][b];
    }
  }
  bucketStart[256] = position;
  uint32_t limit = 0;  // one past the largest number given
  for (uint32_t s = 0; s < shardCount; ++s) {
    if (shards[s].hasChunks()) limit = std::max(limit, numberOf(s, shards[s].chunkCount() - 1) + 1);
  }
  // Left unset here: each key is written once by the threads that make them, which then also
  // take the first touch of its fresh memory, a cost that one thread setting every key to zero
  // first would pay alone.
  const std::unique_ptr<TSortKey[]> keys(new TSortKey[position]);
  parallel.run(
      shardCount,
      [&](size_t s, int) {
        const TShard& shard = shards[s];
        for (int32_t place = 0; place < shard.chunkCount(); ++place) {
          const std::string_view chunk = shard.chunkAt(place);
          keys[next[s][firstByte(chunk)]++] = TSortKey{bigEndianKey(chunk, 1, 8), static_cast<uint32_t>(bigEndianKey(chunk, 9, 4)),
                                                       numberOf(static_cast<uint32_t>(s), place)};
        }
      },
      nothing);
  const auto less = [this](const TSortKey& a, const TSortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return chunkOfNumber(a.id) < chunkOfNumber(b.id);
  };
  order.reset(new uint32_t[position]);
  std::vector<uint32_t> renumbered(limit);
  parallel.run(
      256,
      [&](size_t bucket, int) {
        TSortKey* const first = keys.get() + bucketStart[bucket];
        TSortKey* const last = keys.get() + bucketStart[bucket + 1];
        std::sort(first, last, less);
        for (size_t i = bucketStart[bucket]; i < bucketStart[bucket + 1]; ++i) {
          order[i] = keys[i].id;
          renumbered[keys[i].id] = static_cast<uint32_t>(i);
        }
      },
      nothing);
  for (TShard& shard : shards) shard.dropLookup();
  sorted = true;
  return renumbered;
}
