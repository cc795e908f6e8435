// The fixed sequence of a study.
#include "run/study.h"

#include <new>
#include <optional>

#include "base/fileio.h"
#include "base/text.h"
#include "base/textfile.h"
#include "context/logging.h"
#include "run/console.h"
#include "summary/summary.h"

TStudy::TStudy() = default;

TStudy::~TStudy() {
  files.reset();
  preProc.reset();
  extract.reset();
  compare.reset();
  reports.reset();
}

bool TStudy::run(const std::string& configPath, TLog* log) {
  if (configPath.empty()) return false;
  TKeyValueFile store;
  const int entries = store.load(configPath);
  // A run joins a context already in progress; otherwise it owns one for its duration.
  std::optional<TEnvironment> own;
  std::optional<TScopedEnvironment> installed;
  if (currentEnvironment == nullptr) {
    own.emplace(store);
    installed.emplace(*own);
  }
  environment = currentEnvironment;
  if (log != nullptr) environment->log = log;
  // Every writer's failure lands in the run's outputs, so that none passes silently.
  const TScopedOutputFailures recording(environment->outputs.failures);
  bool result = false;
  if (entries > 0) {
    // Without an output folder the outputs would land at the file system's root.
    const std::string missingKey = firstMissingOutputKey(environment->config);
    if (!missingKey.empty()) {
      printErrorLine("txcollusion: the configuration gives no " + missingKey + "; nothing was written");
      environment = nullptr;
      return false;
    }
    logInfo("log_start_collusion");
    logSettingNotes();
    result = createStages() && configureStages() && files->addFiles(store) > 0 && files->loadFiles() > 0 &&
             runPhases() && saveResults();
    logInfo("log_end_collusion");
    saveLog();
    // Any output that could not be written fails the run, each named once on the error stream.
    const std::vector<std::string> lost = lostOutputs();
    for (const std::string& path : lost) printErrorLine("txcollusion: could not write " + path);
    if (!lost.empty()) result = false;
  }
  environment = nullptr;
  return result;
}

void TStudy::saveLog() {
  TLog* log = environment->log;
  if (log == nullptr) return;
  // A log that could not be written is among the run's lost outputs.
  log->save(claimOutput(environment->config.logFilePath));
}

bool TStudy::createStages() {
  const TConfig& config = environment->config;
  if (config.preProcType == 1) preProc = std::make_unique<TPreProcDoc>();
  if (config.extractType == 1) extract = std::make_unique<TExtractGrams>();
  files = std::make_unique<TFiles>();
  if (config.compareType == 1) compare = std::make_unique<TCompareGrams>();
  reports = std::make_unique<TReports>();
  if (preProc && extract && files && compare && reports) return true;
  if (!preProc) logError("error_object_not_instanced", "TPreProc");
  if (!extract) logError("error_object_not_instanced", "TExtract");
  if (!files) logError("error_object_not_instanced", "TFiles");
  if (!compare) logError("error_object_not_instanced", "TCompare");
  if (!reports) logError("error_object_not_instanced", "TReports");
  return false;
}

bool TStudy::configureStages() {
  const TConfig& config = environment->config;
  files->configure(config);
  preProc->configure(config);
  extract->configure(config);
  compare->configure(config);
  reports->configure(config);
  return true;
}

bool TStudy::runPhases() {
  if (environment->config.collusionMode == 1) return buildVocabularies();
  return compareDocuments();
}

bool TStudy::buildVocabularies() {
  if (preProc->preProcessAll(*files) <= 0) return false;
  logInfo("log_files_preprocessed", "", true);
  if (extract->extractAll(*files) <= 0) return false;
  // The texts are done with: their chunks are counted.
  for (int i = 0; i < files->size(); ++i) files->document(i)->releaseText();
  logInfo("log_extracted_chunks", "", true);
  return true;
}

bool TStudy::compareDocuments() {
  if (!buildVocabularies()) return false;
  const int32_t kept = compare->compareAll(*files, *reports);
  // With a minimum similarity, a study whose pairs all fall below it is still a study.
  const bool filtered = environment->config.minSimilarity > 0;
  if (kept < 0 || (kept == 0 && !(filtered && compare->pairsCompared() > 0))) return false;
  logInfo("log_vocabularies_compared", "", true);
  if (filtered) logInfo("log_pairs_compared", intToText(static_cast<int32_t>(compare->pairsCompared())));
  return true;
}

bool TStudy::saveResults() {
  const TConfig& config = environment->config;
  const int vocabularies = files->saveVocabularies();
  const int saved = reports->saveAll();
  const bool filtered = config.minSimilarity > 0 && config.collusionMode != 1;
  if (filtered) logInfo("log_pairs_written", intToText(saved < 0 ? 0 : saved));
  // Mode 1 builds vocabularies only: its success is the vocabulary files, there are no reports.
  const bool nothingKept = filtered && compare->pairResults().empty() && saved == 0;
  const bool reportsDone = config.collusionMode == 1 || saved > 0 || nothingKept;
  bool result = vocabularies > 0 && reportsDone;
  if (result) logInfo("log_study_saved", "", true);
  if (config.collusionMode != 1 && (!config.summaryFile.empty() || !config.htmlReport.empty())) {
    std::vector<TPairResult> pairs;
    for (const int32_t index : reports->savedPairs()) pairs.push_back(compare->pairResults()[static_cast<size_t>(index)]);
    if (!writeReadableResults(config, *files, *static_cast<TPreProcDoc*>(preProc.get()), pairs)) result = false;
  }
  return result;
}
