// The exact set-similarity join of a cluster run, without the cluster: which pairs a similarity
// minimum lets through before their sets are compared (prefix and length filters). Similarities
// are in ten-thousandths, as the reports print them (pairSimilarity).
#pragma once

#include <cstdint>
#include <vector>

// How many of a document's size chunks, rarest first, must be looked up for it to meet every
// document it can reach minimum with: two sets with a Jaccard index of at least t share a chunk
// among their first size - ceil(t * size) + 1 chunks in any one order. t is taken one
// ten-thousandth below minimum, since the reports truncate; 0 for an empty set.
int64_t prefixLength(int64_t size, int32_t minimum);
// False when sets of these sizes cannot reach minimum, whatever they share.
bool sizesCanMeet(int64_t first, int64_t second, int32_t minimum);

// A document's place in the study's order and how many chunks it compares.
struct TSizedDocument {
  int32_t document = 0;
  int64_t size = 0;
};

// The pairs (i, j), i < j, among documents that share one chunk in their prefixes, which the mode
// compares (3 every pair, 2 only those of document 0) and whose sizes can meet minimum; holders in
// ascending document order. Appended to pairs as i, j.
void candidatePairs(const std::vector<TSizedDocument>& holders, int mode, int32_t minimum,
                    std::vector<int32_t>& pairs);
