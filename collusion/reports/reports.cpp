// Collecting pair reports and saving each with its shared-chunk vocabulary.
#include "reports/reports.h"

#include "base/paths.h"
#include "context/logging.h"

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

int TReports::saveAll() {
  if (dirReports.empty()) return -1;
  int saved = 0;
  for (const auto& report : reports) {
    if (!report->save(dirReports)) {
      logWarning("warning_report_not_saved", report->file1Name() + report->file2Name());
      continue;
    }
    ++saved;
    const std::string path = claimOutput(
        joinPath(dirVocabularies, nameBeforeLastDot(report->file1Name()) + "-" + nameBeforeLastDot(report->file2Name()) + ".voc"));
    // The pair still counts as saved, but a lost vocabulary file must not pass unnoticed.
    const TVocabulary* vocabulary = report->getVocabulary();
    if (vocabulary == nullptr || vocabulary->saveToFile(path) < 0) {
      logWarning("warning_vocabulary_not_saved", path);
    }
  }
  return saved;
}
