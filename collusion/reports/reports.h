// Writing the compared pairs' report files with their shared-chunk vocabulary files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "config/config.h"
#include "documents/files.h"
#include "vocabulary/chunksets.h"
#include "reports/report.h"

// What TReports::saveAll wrote.
struct TSavedReports {
  int written = -1;                // report files written; -1 without a reports folder
  std::vector<char> reportWritten;  // per pair of the comparison, whether its report file was written
};

class TReports {
 public:
  // Takes the reports and vocabularies folders and the number of threads that write.
  void configure(const TConfig& config);
  // Writes each pair's report file and then its pair vocabulary file, made from files as they are
  // written so that memory does not grow with what the files hold: names claimed and log entries
  // made in pair order, the files written on two threads in between. A pair whose report could
  // not be written gets no vocabulary file, and its name is among the run's lost outputs, since a
  // file of an earlier run may stand under it.
  // sets holds the documents' numbered chunks, of which the pair vocabularies are made.
  [[nodiscard]] TSavedReports saveAll(const TFiles& files, const TChunkSets& sets, const TComparison& comparison);

 private:
  // "<stem1>-<stem2>.voc" in the vocabularies folder.
  std::string pairVocabularyPath(const TReport& report) const;

  std::string dirReports;
  std::string dirVocabularies;
  int threadCount = 1;
};
