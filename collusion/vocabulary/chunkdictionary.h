// The study's distinct chunks, each stored once and known by a compact number.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vocabulary/vocabulary.h"

// Chunks are numbered in order of first addition; sortByBytes then renumbers them so that number
// order is the chunks' byte order, which lets a pair's shared chunks come out of a merge of two
// sorted number arrays already in its vocabulary file's order.
class TChunkDictionary {
 public:
  // The number of chunk, adding it when new; only before sortByBytes.
  uint32_t add(std::string_view chunk) { return static_cast<uint32_t>(chunks.addNumbered(chunk)); }
  // Renumbers in byte order (unsigned bytes, a prefix first) and returns the new number of each
  // old one, sorting on up to threads threads (0 all of them). No chunk can be added afterwards.
  std::vector<uint32_t> sortByBytes(int threads = 1);
  // The chunk numbered id; after sortByBytes, by its new number.
  std::string_view chunk(uint32_t id) const {
    return chunks.chunkAt(static_cast<int32_t>(sorted ? order[id] : id));
  }
  uint32_t size() const { return static_cast<uint32_t>(chunks.chunkCount()); }

 private:
  TVocabulary chunks;
  std::vector<uint32_t> order;  // after sorting: the first-addition number of each new number
  bool sorted = false;
};
