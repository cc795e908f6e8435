// Comparing pairs of documents by the distinct chunks they share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
  // The pairs compareAll kept (those at or above the minimum similarity), in pair order.
  virtual const std::vector<TPairResult>& pairResults() const = 0;
  // The pairs compareAll compared, kept or not.
  virtual int64_t pairsCompared() const = 0;
};

class TCompareGrams : public TCompare, private TPairSource {
 public:
  // Takes the mode, the minimum similarity and the threads.
  void configure(const TConfig& config) override;
  // Mode 2: the first document with each other one; mode 3: every pair (i, j), i < j, in order.
  // Counts every pair's shared chunks at once through an index from chunk number to documents
  // (numbering the documents' chunks first if extraction has not), keeps a small record of each
  // pair at or above the minimum similarity and hands reports the kept pairs, whose reports and
  // shared-chunk vocabularies are made as they are saved; this object and files must outlive
  // reports.saveAll(). All documents' chunks must be numbered in one dictionary.
  int32_t compareAll(TFiles& files, TReports& reports) override;
  // Jaccard index of the two chunk sets in extended precision; 0 without common chunks.
  long double computeSimilarity(const TDocument& first, const TDocument& second, int32_t common) override;
  // The pair record (file1Name, file2Name, chunksInDoc1, chunksInDoc2, commonChunks, similarity)
  // with the shared chunks collected into common.
  std::unique_ptr<TKeyValueFile> comparePair(const TDocument& first, const TDocument& second, TVocabulary& common);

  const std::vector<TPairResult>& pairResults() const override { return pairs; }
  int64_t pairsCompared() const override { return compared; }

  int collusionMode = 3;
  int32_t minSimilarity = 0;
  int threadCount = 0;

 private:
  int32_t count() const override { return static_cast<int32_t>(pairs.size()); }
  void describe(int32_t index, TReportGrams& report, std::vector<std::string_view>& chunks) const override;

  const TFiles* files = nullptr;
  std::vector<TPairResult> pairs;
  int64_t compared = 0;
};

// numerator / denominator rounded to nearest with a 64-bit significand, as the x87 unit divides,
// computed exactly with integers so that every platform gets the same value.
long double extendedRatio(int64_t numerator, int64_t denominator);
// The exact product of similarity and 10000, truncated toward zero.
int32_t tenThousandths(double similarity);
