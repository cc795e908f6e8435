// Counting chunks and intersecting two vocabularies; average constant time per chunk.
#include "grams/vocabulary.h"

void TVocabulary::addChunk(std::string_view chunk) {
  if (chunk.empty()) return;
  // Hash and equal_to<> are transparent, so the view is looked up as it is and a string is built
  // only for a new chunk.
  const auto found = chunks.find(chunk);
  if (found != chunks.end()) {
    ++found->second;
    return;
  }
  chunks.emplace(std::string(chunk), 1);
}

int32_t TVocabulary::occurrences(std::string_view chunk) const {
  if (chunk.empty()) return -1;
  const auto found = chunks.find(chunk);
  return found == chunks.end() ? 0 : found->second;
}

int32_t TVocabulary::intersect(const TVocabulary& other, TVocabulary& common) const {
  // common must be neither this vocabulary nor other, because it is emptied before either is read.
  common.clear();
  int32_t shared = 0;
  for (const auto& [chunk, count] : chunks) {
    if (other.occurrences(chunk) >= 1) {
      ++shared;
      common.addChunk(chunk);
    }
  }
  return shared;
}
