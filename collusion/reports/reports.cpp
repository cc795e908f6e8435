// Collecting pair reports and saving each with its shared-chunk vocabulary.
#include "reports/reports.h"

#include <algorithm>

#include "base/paths.h"
#include "base/threadpool.h"
#include "context/logging.h"
#include "context/progress.h"

void TReports::configure(const TConfig& config) {
  dirReports = config.dirReports;
  dirVocabularies = config.dirVocabularies;
  threadCount = config.threads;
}

bool TReports::add(TKeyValueFile& record, std::unique_ptr<TVocabulary>& vocabulary) {
  if (record.count() == 0) return false;
  auto report = std::make_unique<TReportGrams>();
  report->fill(record);
  report->setVocabulary(std::move(vocabulary));
  reports.push_back(std::move(report));
  return true;
}

TReport* TReports::report(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return reports[static_cast<size_t>(index)].get();
}

std::string TReports::pairVocabularyPath(const TReport& report) const {
  return joinPath(dirVocabularies,
                  nameBeforeLastDot(report.file1Name()) + "-" + nameBeforeLastDot(report.file2Name()) + ".voc");
}

void TReports::saveVocabulary(const TReport& report) {
  const std::string path = claimOutput(pairVocabularyPath(report));
  // The pair still counts as saved, but a lost vocabulary file must not pass unnoticed.
  const TVocabulary* vocabulary = report.getVocabulary();
  if (vocabulary == nullptr || vocabulary->saveToFile(path) < 0) logWarning("warning_vocabulary_not_saved", path);
}

int TReports::saveAll() {
  if (dirReports.empty()) return -1;
  saved.clear();
  int written = 0;
  for (const auto& report : reports) {
    if (!report->save(dirReports)) {
      logWarning("warning_report_not_saved", report->file1Name() + report->file2Name());
      continue;
    }
    ++written;
    saveVocabulary(*report);
  }
  if (pairs == nullptr) return written;
  return written + savePairs();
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

}  // namespace

int TReports::savePairs() {
  const int32_t count = pairs->count();
  // A report and a pair vocabulary can only take each other's name in a shared folder: then each
  // name must wait for the write before it, as the names depend on which reports were saved.
  const bool apart = pathKey(dirReports) != pathKey(dirVocabularies);
  const size_t batch = apart ? 1024 : 1;
  // Two writers at most, each in a folder of its own: writers in one folder only wait for each other.
  const TThreadPool pool(apart ? std::min(threadCount == 0 ? 2 : threadCount, 2) : 1);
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
    pool.run(size, [&](size_t i, int) {
      TPairOutput& pair = current[i];
      pairs->describe(start + static_cast<int32_t>(i), pair.report, pair.chunks);
      pair.reportSaved = pair.vocabularySaved = false;
    }, none);
    for (size_t i = 0; i < size; ++i) {
      TPairOutput& pair = current[i];
      pair.reportPath = claimOutput(joinPath(dirReports, pair.report.fileName()), pair.log);
    }
    const size_t previousSize = sizes[(step + 1) % 2];
    pool.run(2, [&](size_t task, int) {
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
        saved.push_back(start - static_cast<int32_t>(batch) + static_cast<int32_t>(i));
      }
      progressAdvance();
    }
    sizes[(step + 1) % 2] = 0;
    for (size_t i = 0; i < size; ++i) {
      TPairOutput& pair = current[i];
      if (!pair.reportSaved) {
        pair.log.warning("warning_report_not_saved", pair.report.file1Name() + pair.report.file2Name());
        continue;
      }
      pair.vocabularyPath = claimOutput(pairVocabularyPath(pair.report), pair.log);
    }
  }
  progressEnd();
  return written;
}
