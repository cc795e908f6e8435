// The chunks of every document of a comparing study, numbered in one dictionary in the chunks' byte
// order: what extraction makes, and what leaving out, comparing, the reports and the vocabulary
// files take.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "vocabulary/chunkdictionary.h"

// One document's distinct chunks.
struct TChunkSet {
  std::vector<uint32_t> ids;    // ascending
  std::vector<int32_t> counts;  // occurrences of each id, for its vocabulary file
  // The chunks a comparison sees: ids without those left out (leaveOut), ascending.
  const std::vector<uint32_t>& comparedIds() const { return leftOutAny ? compared : ids; }
  int32_t comparedCount() const { return static_cast<int32_t>(comparedIds().size()) + outside; }
  // An archived document's distinct chunks that no document of the study holds: they only count.
  int32_t outside = 0;
  // Leaves out of comparisons the chunks whose byte in leftOut is non-zero (numbers past its end
  // stay); the vocabulary file stays whole.
  void leaveOut(const std::vector<char>& leftOut);
  // Its chunks with their counts, as its vocabulary file lists them (in any order).
  std::vector<std::pair<std::string_view, int32_t>> records(const TChunkDictionary& dictionary) const;

 private:
  std::vector<uint32_t> compared;
  bool leftOutAny = false;
};

struct TChunkSets {
  std::shared_ptr<TChunkDictionary> dictionary = std::make_shared<TChunkDictionary>();
  std::vector<TChunkSet> sets;  // by document, in the document set's order

  // Removes the sets at the places where remove is non-zero, keeping the others' order.
  void removeWhere(const std::vector<char>& remove);
};

// Sorts dictionary, to which each document added its chunks (occurrences[d]: one number per
// occurrence, in any order), and makes the documents' sets in the sorted numbers, on up to threads
// threads. occurrences is emptied as it goes, so that a large study holds each list once.
[[nodiscard]] TChunkSets numberedSets(std::shared_ptr<TChunkDictionary> dictionary,
                                      std::vector<std::vector<uint32_t>>& occurrences, int threads);

// The chunks two documents numbered in one dictionary share, in the order of their pair
// vocabulary file (descending byte order).
void sharedChunks(const TChunkSet& first, const TChunkSet& second, const TChunkDictionary& dictionary,
                  std::vector<std::string_view>& chunks);
