// The pairs of a shared-out study: with a minimum similarity each document sends only its rarest
// chunks (a prefix long enough that any pair reaching the minimum shares one) to their owners,
// which pair the documents meeting there; each candidate pair, or without a minimum every pair the
// mode chooses, is verified exactly on its first document's process, and the kept ones reach
// process 0 with their shared chunks.
#pragma once

#include <cstdint>

#include "cluster/group.h"
#include "cluster/numbering.h"
#include "cluster/share.h"
#include "compare/compare.h"
#include "vocabulary/chunksets.h"

struct TPairRules {
  int collusionMode = 3;
  int32_t minSimilarity = 0;
  int threads = 1;
  int64_t passBytes = 0;  // as in TNumberingRules
};

// What process 0 has of the kept pairs: the comparison, and per document of the study the chunks
// it shares with the partners it is reported with, in a dictionary of their own (numbered in byte
// order, as the study's are), which is all the pairs' reports need.
struct TClusterPairs {
  TComparison comparison;
  TChunkSets shared;
};

// Collective; the result is process 0's (empty elsewhere). global is freed as it goes.
[[nodiscard]] TClusterPairs findPairs(TProcessGroup& group, const TDocumentShare& share, const TChunkSets& sets,
                                      TGlobalChunks& global, const TPairRules& rules);
