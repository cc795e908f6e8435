// The chunks of one document with their numbers of occurrences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hashslots.h"

class TOutputFolder;

// A hash map from chunk to count, kept flat for speed and memory: the chunk bytes live in one
// arena, their starts and counts in two arrays by number, and an open-addressing table of numbers
// finds them.
// Extraction adds one chunk per word of every document, so no chunk costs a heap allocation.
class TVocabulary {
 public:
  // One more occurrence of chunk; an empty chunk is ignored.
  void addChunk(std::string_view chunk) { addNumbered(chunk); }
  // addChunk, giving the chunk's number: distinct chunks are numbered 0, 1, ... in order of first
  // addition. -1 for an empty chunk.
  int32_t addNumbered(std::string_view chunk) { return addHashed(chunk, hashOf(chunk)); }
  // addNumbered with the chunk's hashOf already known, so that a caller that hashed it once
  // (to pick a table, say) need not hash it again.
  int32_t addHashed(std::string_view chunk, uint64_t hash);
  // A hint that a chunk of this hash comes next: its slot is fetched into the cache meanwhile.
  void prefetch(uint64_t hash) const { slots.prefetch(TTaggedEntry::tagOf(hash)); }
  // The hash the table keeps chunks by: that of the chunk's words (chunkHash), which extraction
  // has from its window already.
  static uint64_t hashOf(std::string_view chunk);
  // The chunk and count numbered number (0 .. chunkCount() - 1).
  std::string_view chunkAt(int32_t number) const { return chunkOf(static_cast<size_t>(number)); }
  int32_t countAt(int32_t number) const { return counts[static_cast<size_t>(number)]; }
  // Frees the look-up table once no more chunks are added or looked up; chunkAt still works.
  void dropLookup() { slots.release(); }
  // -1 for an empty chunk, 0 when absent, otherwise its count.
  int32_t occurrences(std::string_view chunk) const;
  // Distinct chunks, not the sum of the counts.
  int32_t chunkCount() const { return static_cast<int32_t>(counts.size()); }
  // Table slots inspected so far by adds and look-ups: a spread-out hash keeps this near one per call.
  uint64_t probeCount() const { return slots.probeCount(); }
  bool hasChunks() const { return !counts.empty(); }
  void clear();
  // Writes the vocabulary file; -1 for an empty path or a file that cannot be opened or fully
  // written, otherwise the number of records written.
  int32_t saveToFile(const std::string& path) const;

  // Visits every chunk with its count, in number order.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (size_t number = 0; number < counts.size(); ++number) visit(chunkOf(number), counts[number]);
  }

 private:
  // Chunks lie in the arena in number order, so where one ends the next starts.
  std::string_view chunkOf(size_t number) const {
    const size_t end = number + 1 < starts.size() ? starts[number + 1] : arena.size();
    return std::string_view(arena.data() + starts[number], end - starts[number]);
  }
  // The slot holding chunk, or the empty slot where it belongs.
  size_t findSlot(std::string_view chunk, uint64_t hash) const;

  std::string arena;
  std::vector<size_t> starts;   // of each chunk in the arena, by number
  std::vector<int32_t> counts;  // by number
  // Chunk numbers by hash, with the probes counted.
  THashSlots<TTaggedEntry, 64, true> slots;
};

// Writes a vocabulary file of chunks with their counts, given in any order (the file's order is
// made here); the result as saveToFile's. Chunks hold no line break: they are words and blanks.
int32_t saveChunkCounts(const std::string& path, const std::vector<std::pair<std::string_view, int32_t>>& records);
// Writes the vocabulary file of distinct chunks counted once each, given already in the file's
// order (descending byte order); the same bytes saveToFile writes for such a vocabulary.
int32_t saveSingleChunks(const std::string& path, const std::vector<std::string_view>& chunks);
// The same for the file name in folder.
int32_t saveSingleChunks(const TOutputFolder& folder, const std::string& name,
                         const std::vector<std::string_view>& chunks);
// The bytes saveSingleChunks writes, for a writer that formats ahead: put in bytes when there are
// at most largest of them (otherwise bytes is left as it was); returns their number either way.
size_t formatSingleChunks(const std::vector<std::string_view>& chunks, std::string& bytes, size_t largest);
