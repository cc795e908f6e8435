// The study's pair reports, saved with their shared-chunk vocabulary files at the end of a run.
#pragma once

#include <memory>
#include <vector>

#include "config/config.h"
#include "reports/report.h"

class TReports {
 public:
  // Takes the reports and vocabularies folders.
  void configure(const TConfig& config);
  // A new report from record, taking vocabulary over; false, and vocabulary left with the caller,
  // when the record holds no entry.
  bool add(TKeyValueFile& record, std::unique_ptr<TVocabulary>& vocabulary);
  // -1 without a reports directory; otherwise the number of report files written. A pair's
  // vocabulary file is written only after its report file.
  int saveAll();

  int count() const { return static_cast<int>(reports.size()); }
  TReport* report(int index) const;

 private:
  std::vector<std::unique_ptr<TReport>> reports;
  std::string dirReports;
  std::string dirVocabularies;
};
