// The study's pair reports, saved with their shared-chunk vocabulary files at the end of a run.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "reports/report.h"

// Pairs held compactly by the comparison: a pair's report and shared chunks are made only when it
// is saved, so that memory does not grow with what the files hold.
class TPairSource {
 public:
  virtual ~TPairSource() = default;
  virtual int32_t count() const = 0;
  // Sets report's names and figures for pair index, and chunks to its shared chunks in the order
  // of its vocabulary file.
  virtual void describe(int32_t index, TReportGrams& report, std::vector<std::string_view>& chunks) const = 0;
};

class TReports {
 public:
  // Takes the reports and vocabularies folders and the number of threads that write.
  void configure(const TConfig& config);
  // A new report from record, taking vocabulary over; false, and vocabulary left with the caller,
  // when the record holds no entry.
  bool add(TKeyValueFile& record, std::unique_ptr<TVocabulary>& vocabulary);
  // The pairs to save after those added; the source must outlive saveAll.
  void setPairs(const TPairSource* source) { pairs = source; }
  // -1 without a reports directory; otherwise the number of report files written. A pair's
  // vocabulary file is written only after its report file.
  int saveAll();
  // The numbers in the pair source of the pairs whose report file was written, ascending.
  const std::vector<int32_t>& savedPairs() const { return saved; }

  int count() const { return static_cast<int>(reports.size()); }
  TReport* report(int index) const;

 private:
  // Writes the pair vocabulary file named after report's documents.
  void saveVocabulary(const TReport& report);
  // "<stem1>-<stem2>.voc" in the vocabularies folder.
  std::string pairVocabularyPath(const TReport& report) const;

  std::vector<std::unique_ptr<TReport>> reports;
  const TPairSource* pairs = nullptr;
  std::vector<int32_t> saved;
  // Writes the pairs of the source: names claimed and log entries made in pair order, the files
  // written on the pool in between.
  int savePairs();

  std::string dirReports;
  std::string dirVocabularies;
  int threadCount = 1;
};
