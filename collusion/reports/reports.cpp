// Saving each pair report with its shared-chunk vocabulary.
#include "reports/reports.h"

#include <algorithm>

#include "base/fileio.h"
#include "base/paths.h"
#include "base/textfile.h"
#include "base/parallel.h"
#include "context/logging.h"
#include "context/progress.h"

void TReports::configure(const TConfig& config) {
  dirReports = config.dirReports;
  dirVocabularies = config.dirVocabularies;
  threadCount = config.threads;
}

std::string TReports::pairVocabularyPath(const TReport& report) const {
  return joinPath(dirVocabularies,
                  nameBeforeLastDot(report.file1Name()) + "-" + nameBeforeLastDot(report.file2Name()) + ".voc");
}

namespace {

// One pair on its way to its files.
struct TPairOutput {
  TReportGrams report;
  std::vector<std::string_view> chunks;
  std::string reportPath;
  std::string vocabularyPath;
  bool reportSaved = false;
  bool vocabularySaved = false;
  TLogBuffer log;
};

void describe(const TFiles& files, const TPairResult& pair, TPairOutput& out) {
  const TDocument& first = *files.document(pair.first);
  const TDocument& second = *files.document(pair.second);
  out.report.setFile1Name(first.fileName());
  out.report.setFile2Name(second.fileName());
  out.report.setChunksInDoc1(pair.chunks1);
  out.report.setChunksInDoc2(pair.chunks2);
  out.report.setCommonChunks(pair.common);
  out.report.setSimilarity(static_cast<double>(pair.similarity) / 10000);
  sharedChunks(first, second, out.chunks);
  out.reportSaved = out.vocabularySaved = false;
}

}  // namespace

TSavedReports TReports::saveAll(const TFiles& files, const TComparison& comparison) {
  TSavedReports saved;
  if (dirReports.empty()) return saved;
  const std::vector<TPairResult>& pairs = comparison.pairs;
  const int32_t count = static_cast<int32_t>(pairs.size());
  saved.reportWritten.assign(pairs.size(), 0);
  // A report and a pair vocabulary can only take each other's name in a shared folder: then each
  // name must wait for the write before it, as the names depend on which reports were saved.
  const bool apart = pathKey(dirReports) != pathKey(dirVocabularies);
  const size_t batch = apart ? 1024 : 1;
  // Two writers at most, each in a folder of its own: writers in one folder only wait for each other.
  const TParallelTasks parallel(apart ? std::min(threadCount == 0 ? 2 : threadCount, 2) : 1);
  const auto none = [](size_t) {};
  std::vector<TPairOutput> batches[2] = {std::vector<TPairOutput>(batch), std::vector<TPairOutput>(batch)};
  size_t sizes[2] = {0, 0};
  int written = 0;
  progressStart("files written", count);
  // Step k writes the reports of batch k while the vocabularies of batch k - 1 are written.
  for (int32_t start = 0, step = 0; start < count || sizes[(step + 1) % 2] > 0; start += static_cast<int32_t>(batch), ++step) {
    std::vector<TPairOutput>& current = batches[step % 2];
    std::vector<TPairOutput>& previous = batches[(step + 1) % 2];
    size_t& size = sizes[step % 2];
    size = start < count ? std::min(batch, static_cast<size_t>(count - start)) : 0;
    parallel.run(size, [&](size_t i, int) { describe(files, pairs[static_cast<size_t>(start) + i], current[i]); }, none);
    for (size_t i = 0; i < size; ++i) {
      TPairOutput& pair = current[i];
      pair.reportPath = claimOutput(joinPath(dirReports, pair.report.fileName()), pair.log);
    }
    const size_t previousSize = sizes[(step + 1) % 2];
    parallel.run(2, [&](size_t task, int) {
      if (task == 0) {
        for (size_t i = 0; i < size; ++i) current[i].reportSaved = current[i].report.saveAs(current[i].reportPath);
        return;
      }
      for (size_t i = 0; i < previousSize; ++i) {
        TPairOutput& pair = previous[i];
        if (pair.reportSaved) pair.vocabularySaved = saveSingleChunks(pair.vocabularyPath, pair.chunks) >= 0;
      }
    }, none);
    for (size_t i = 0; i < previousSize; ++i) {
      TPairOutput& pair = previous[i];
      // The pair still counts as saved, but a lost vocabulary file must not pass unnoticed.
      if (pair.reportSaved && !pair.vocabularySaved) pair.log.warning("warning_vocabulary_not_saved", pair.vocabularyPath);
      pair.log.flush();
      if (pair.reportSaved) {
        ++written;
        saved.reportWritten[static_cast<size_t>(start) - batch + i] = 1;
      }
      progressAdvance();
    }
    sizes[(step + 1) % 2] = 0;
    for (size_t i = 0; i < size; ++i) {
      TPairOutput& pair = current[i];
      if (!pair.reportSaved) pair.log.warning("warning_report_not_saved", pair.report.file1Name() + pair.report.file2Name());
      pair.vocabularyPath = claimOutput(pairVocabularyPath(pair.report), pair.log);
      // Without its report a pair gets no vocabulary file; one of an earlier run under its name
      // must not pass for this run's.
      if (!pair.reportSaved && pathExists(pair.vocabularyPath)) recordOutputFailure(pair.vocabularyPath);
    }
  }
  progressEnd();
  saved.written = written;
  return saved;
}
