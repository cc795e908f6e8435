// The fixed sequence of a study.
#include "run/study.h"

#include <new>
#include <optional>

#include "base/textfile.h"
#include "context/logging.h"
#include "run/console.h"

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
  bool result = false;
  if (entries > 0) {
    logInfo("log_start_collusion");
    result = createStages() && configureStages() && files->addFiles(store) > 0 && files->loadFiles() > 0 &&
             runPhases() && saveResults();
    logInfo("log_end_collusion");
    saveLog();
  }
  environment = nullptr;
  return result;
}

void TStudy::saveLog() {
  TLog* log = environment->log;
  if (log == nullptr) return;
  const std::string path = claimOutput(environment->config.logFilePath);
  // The run's result does not depend on its log, but a lost log must not pass silently.
  if (log->save(path) < 0) printErrorLine("txcollusion: the log file could not be written: " + path);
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
  logInfo("log_extracted_chunks", "", true);
  return true;
}

bool TStudy::compareDocuments() {
  if (!buildVocabularies()) return false;
  if (compare->compareAll(*files, *reports) <= 0) return false;
  logInfo("log_vocabularies_compared", "", true);
  return true;
}

bool TStudy::saveResults() {
  const int vocabularies = files->saveVocabularies();
  const int saved = reports->saveAll();
  // Mode 1 builds vocabularies only: its success is the vocabulary files, there are no reports.
  const bool reportsDone = environment->config.collusionMode == 1 || saved > 0;
  if (vocabularies <= 0 || !reportsDone) return false;
  logInfo("log_study_saved", "", true);
  return true;
}
