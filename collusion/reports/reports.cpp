// Collecting pair reports and saving each with its shared-chunk vocabulary.
#include "reports/reports.h"

#include "base/paths.h"
#include "context/logging.h"
#include "context/progress.h"

void TReports::configure(const TConfig& config) {
  dirReports = config.dirReports;
  dirVocabularies = config.dirVocabularies;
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

void TReports::saveVocabulary(const TReport& report, const std::vector<std::string_view>* chunks) {
  const std::string path = claimOutput(
      joinPath(dirVocabularies, nameBeforeLastDot(report.file1Name()) + "-" + nameBeforeLastDot(report.file2Name()) + ".voc"));
  // The pair still counts as saved, but a lost vocabulary file must not pass unnoticed.
  bool written = false;
  if (chunks != nullptr) {
    written = saveSingleChunks(path, *chunks) >= 0;
  } else if (const TVocabulary* vocabulary = report.getVocabulary()) {
    written = vocabulary->saveToFile(path) >= 0;
  }
  if (!written) logWarning("warning_vocabulary_not_saved", path);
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
    saveVocabulary(*report, nullptr);
  }
  if (pairs == nullptr) return written;
  TReportGrams report;
  std::vector<std::string_view> chunks;
  const int32_t count = pairs->count();
  progressStart("files written", count);
  for (int32_t index = 0; index < count; ++index) {
    pairs->describe(index, report, chunks);
    progressAdvance();
    if (!report.save(dirReports)) {
      logWarning("warning_report_not_saved", report.file1Name() + report.file2Name());
      continue;
    }
    ++written;
    saved.push_back(index);
    saveVocabulary(report, &chunks);
  }
  progressEnd();
  return written;
}
