// Comparing pairs of documents by the distinct chunks they share.
#pragma once

#include <cstdint>
#include <memory>

#include "config/config.h"
#include "config/keyvaluefile.h"
#include "documents/files.h"
#include "reports/reports.h"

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

class TCompare {
 public:
  virtual ~TCompare() = default;
  virtual void configure(const TConfig& config) = 0;
  // Compares the pairs the mode chooses and adds a report for each; the number of reports added.
  virtual int32_t compareAll(TFiles& files, TReports& reports) = 0;
  virtual long double computeSimilarity(const TDocument& first, const TDocument& second, int32_t common) = 0;
};

class TCompareGrams : public TCompare {
 public:
  // Takes the mode.
  void configure(const TConfig& config) override;
  // Mode 2: the first document with each other one; mode 3: every pair (i, j), i < j, in order.
  int32_t compareAll(TFiles& files, TReports& reports) override;
  // Jaccard index of the two chunk sets in extended precision; 0 without common chunks.
  long double computeSimilarity(const TDocument& first, const TDocument& second, int32_t common) override;
  // The pair record (file1Name, file2Name, chunksInDoc1, chunksInDoc2, commonChunks, similarity)
  // with the shared chunks collected into common.
  std::unique_ptr<TKeyValueFile> comparePair(const TDocument& first, const TDocument& second, TVocabulary& common);

  int collusionMode = 3;
};

// numerator / denominator rounded to nearest with a 64-bit significand, as the x87 unit divides,
// computed exactly with integers so that every platform gets the same value.
long double extendedRatio(int64_t numerator, int64_t denominator);
// The exact product of similarity and 10000, truncated toward zero.
int32_t tenThousandths(double similarity);
