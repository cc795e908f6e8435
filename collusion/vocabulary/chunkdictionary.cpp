// Sorting the study's chunks once so that their numbers compare as their bytes do.
#include "vocabulary/chunkdictionary.h"

#include <algorithm>

std::vector<uint32_t> TChunkDictionary::sortByBytes() {
  const uint32_t count = size();
  order.resize(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return chunks.chunkAt(static_cast<int32_t>(a)) < chunks.chunkAt(static_cast<int32_t>(b));
  });
  std::vector<uint32_t> renumbered(count);
  for (uint32_t id = 0; id < count; ++id) renumbered[order[id]] = id;
  chunks.dropLookup();
  sorted = true;
  return renumbered;
}
