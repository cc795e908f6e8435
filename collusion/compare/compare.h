// Comparing pairs of documents by the distinct chunks they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "documents/files.h"
#include "vocabulary/chunksets.h"

// One compared pair as the readable summaries need it: the documents' indexes in the set, their
// distinct chunks, the shared ones and the similarity in ten-thousandths, as its report prints it.
struct TPairResult {
  int32_t first = 0;
  int32_t second = 0;
  int32_t chunks1 = 0;
  int32_t chunks2 = 0;
  int32_t common = 0;
  int32_t similarity = 0;
};

// What a comparison hands on to the writers: the pairs at or above the minimum similarity, in
// pair order, and how many pairs were compared in all.
struct TComparison {
  std::vector<TPairResult> pairs;
  int64_t compared = 0;
  // Chunks left out of every document's set before comparing (templateFileN, maxDocumentShare), as
  // extraction wrote them, in byte order; pair counts and similarities are those after leaving out.
  std::vector<std::string> leftOutChunks;
};

class TCompare {
 public:
  virtual ~TCompare() = default;
  virtual void configure(const TConfig& config) = 0;
  // Compares the pairs the mode chooses; sets holds the documents' numbered chunks, by document.
  [[nodiscard]] virtual TComparison compareAll(const TFiles& files, const TChunkSets& sets) = 0;
  virtual long double computeSimilarity(const TChunkSet& first, const TChunkSet& second, int32_t common) = 0;
};

class TCompareGrams : public TCompare {
 public:
  // Takes the mode, the minimum similarity and the threads.
  void configure(const TConfig& config) override;
  // Mode 2: the first document with each other one; mode 3: every pair (i, j), i < j, in order;
  // archived documents (at the end of the set) with every study document only.
  // Counts every pair's shared chunks at once through an index from chunk number to documents.
  [[nodiscard]] TComparison compareAll(const TFiles& files, const TChunkSets& sets) override;
  // Jaccard index of the two chunk sets in extended precision; 0 without common chunks.
  long double computeSimilarity(const TChunkSet& first, const TChunkSet& second, int32_t common) override;

  int collusionMode = 3;
  int32_t minSimilarity = 0;
  int threadCount = 0;
};

// numerator / denominator rounded to nearest with a 64-bit significand, as the x87 unit divides,
// computed exactly with integers so that every platform gets the same value.
long double extendedRatio(int64_t numerator, int64_t denominator);
// The exact product of similarity and 10000, truncated toward zero.
int32_t tenThousandths(double similarity);
// The similarity of two sets of these sizes sharing common chunks, in ten-thousandths, as the
// reports print it.
int32_t pairSimilarity(int64_t first, int64_t second, int64_t common);
