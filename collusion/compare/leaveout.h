// What every document's comparison leaves out: the wording all students were given, and wording
// so common in the class that it says nothing about two of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vocabulary/chunksets.h"

struct TLeftOut {
  std::vector<char> byNumber;  // non-zero for a chunk number left out
  int64_t fromTemplates = 0;   // distinct chunks of the templates that documents hold
  int64_t tooCommon = 0;       // further chunks held by more than the share of documents
  std::vector<std::string> chunks;  // every chunk left out that a document holds, in byte order

  bool empty() const { return chunks.empty(); }
};

// Whether a chunk held by holders of the documents is held by more than maxShare (ten-thousandths,
// -1 off) of them; in integers, so that every process of a run decides alike.
inline bool heldByTooMany(int64_t holders, int32_t maxShare, int64_t documents) {
  return maxShare > 0 && holders * 10000 > int64_t{maxShare} * documents;
}

// The chunks of templates, and, with maxShare (ten-thousandths, -1 off), those held by more than
// that share of the documents. Templates and documents are numbered in one dictionary.
[[nodiscard]] TLeftOut findLeftOut(const TChunkSets& documents, const std::vector<TChunkSet>& templates,
                                   int32_t maxShare);

// Leaves them out of every document's compared chunks; the vocabulary files stay whole.
void leaveOut(TChunkSets& documents, const TLeftOut& leftOut, int threads);
