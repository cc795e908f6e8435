// Sorting the study's chunks once so that their numbers compare as their bytes do.
#include "vocabulary/chunkdictionary.h"

#include <algorithm>

#include "base/threadpool.h"

namespace {

// A chunk's place in the order: its first eight bytes as one big-endian number (zeros past its
// end), so that most comparisons are one integer comparison; equal prefixes compare the bytes.
struct TSortKey {
  uint64_t prefix;
  uint32_t id;
};

uint64_t prefixOf(std::string_view chunk) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | (i < chunk.size() ? static_cast<unsigned char>(chunk[i]) : 0u);
  }
  return prefix;
}

}  // namespace

std::vector<uint32_t> TChunkDictionary::sortByBytes(int threads) {
  const uint32_t count = size();
  std::vector<TSortKey> keys(count);
  // Counted by first byte, so that the 256 buckets sort apart, on several threads.
  std::vector<size_t> bucketStart(257, 0);
  for (uint32_t id = 0; id < count; ++id) {
    const uint64_t prefix = prefixOf(chunks.chunkAt(static_cast<int32_t>(id)));
    ++bucketStart[(prefix >> 56) + 1];
    keys[id] = TSortKey{prefix, id};
  }
  for (size_t b = 1; b <= 256; ++b) bucketStart[b] += bucketStart[b - 1];
  std::vector<TSortKey> bucketed(count);
  std::vector<size_t> next(bucketStart.begin(), bucketStart.end() - 1);
  for (const TSortKey& key : keys) bucketed[next[key.prefix >> 56]++] = key;
  std::vector<TSortKey>().swap(keys);
  const auto less = [this](const TSortKey& a, const TSortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return chunks.chunkAt(static_cast<int32_t>(a.id)) < chunks.chunkAt(static_cast<int32_t>(b.id));
  };
  TThreadPool(threads).run(
      256,
      [&](size_t bucket, int) {
        std::sort(bucketed.begin() + static_cast<std::ptrdiff_t>(bucketStart[bucket]),
                  bucketed.begin() + static_cast<std::ptrdiff_t>(bucketStart[bucket + 1]), less);
      },
      [](size_t) {});
  order.resize(count);
  std::vector<uint32_t> renumbered(count);
  for (uint32_t id = 0; id < count; ++id) {
    order[id] = bucketed[id].id;
    renumbered[bucketed[id].id] = id;
  }
  chunks.dropLookup();
  sorted = true;
  return renumbered;
}
