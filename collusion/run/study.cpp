// The fixed sequence of a study.
#include "run/study.h"

#include <new>
#include <optional>
#include <system_error>

#include "base/fileio.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/filestatus.h"
#include "compare/leaveout.h"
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
  // Its paths name files as it was written: UTF-8, or an older editor's ANSI code page on Windows.
  const TScopedNameEncoding names(store.readAsUtf8() ? TNameEncoding::utf8 : TNameEncoding::ansi);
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
    if (!outputFoldersExist()) {
      environment = nullptr;
      return false;
    }
    if (!environment->config.archive.empty()) {
      // An archive made otherwise, or no archive at all, would make every comparison wrong.
      archive = std::make_unique<TArchiveStudy>();
      std::string error;
      if (!archive->open(environment->config, error)) {
        printErrorLine("txcollusion: " + error + "; nothing was done");
        archive.reset();
        environment = nullptr;
        return false;
      }
    }
    for (const TConfig::TUnknownKey& unknown : environment->config.unknownKeys) {
      if (unknown.nearest.empty()) {
        printErrorLine("txcollusion: " + unknown.key + " configuration keys are not known and are ignored");
        continue;
      }
      printErrorLine("txcollusion: the configuration key " + unknown.key +
                     " is not known and is ignored (nearest known key: " + unknown.nearest + ")");
    }
    logInfo("log_start_collusion");
    logSettingNotes();
    try {
      createStages();
      result = runDocuments(store);
    } catch (const std::bad_alloc&) {
      endAfterSystemFailure();
      throw;
    } catch (const std::system_error&) {
      endAfterSystemFailure();
      throw;
    }
    logInfo("log_end_collusion");
    saveLog();
    // Any output that could not be written fails the run.
    if (nameLostOutputs()) result = false;
  }
  environment = nullptr;
  return result;
}

bool TStudy::runDocuments(TKeyValueFile& store) {
  bool result = listsDocuments(store) && files->loadFiles() > 0 && runPhases();
  if (result && archive && environment->config.archiveAdd) result = addToArchive();
  return result;
}

bool TStudy::outputFoldersExist() const {
  bool exist = true;
  for (const TOutputFolderKey& output : outputFolders(environment->config)) {
    if (isDirectory(output.folder)) continue;
    printErrorLine("txcollusion: the folder that " + output.key + " names does not exist or is not a folder: " +
                   output.folder);
    exist = false;
  }
  if (!exist) printErrorLine("txcollusion: nothing was done; create the folder or correct the configuration");
  return exist;
}

bool TStudy::listsDocuments(TKeyValueFile& store) {
  if (files->addFiles(store) > 0) return true;
  // Otherwise the log would hold nothing between its first and last line.
  printErrorLine("txcollusion: the configuration lists no document (file1, file2, ... or folder1, ...)");
  logError("error_no_documents");
  return false;
}

bool TStudy::nameLostOutputs() const {
  const std::vector<std::string> lost = lostOutputs();
  for (const std::string& path : lost) printErrorLine("txcollusion: could not write " + path);
  return !lost.empty();
}

void TStudy::endAfterSystemFailure() noexcept {
  try {
    saveLog();
    static_cast<void>(nameLostOutputs());
  } catch (...) {
    // Already failing, and the caller names the reason: nothing more to save.
  }
  environment = nullptr;
}

bool TStudy::addToArchive() {
  // A run that lost an output has not succeeded: the archive stays as it was.
  if (!lostOutputs().empty()) {
    const std::string error = "an output could not be written, so the archive " + environment->config.archive +
                              " was left as it was";
    printErrorLine("txcollusion: " + error);
    logError("error_archive_not_added", error);
    return false;
  }
  std::vector<std::string> replaced;
  std::string error;
  size_t added = 0;
  if (!archive->addStudy(*files, replaced, added, error)) {
    printErrorLine("txcollusion: " + error);
    logError("error_archive_not_added", error);
    return false;
  }
  for (const std::string& name : replaced) logWarning("warning_archive_replaced", name);
  logInfo("log_archive_added", std::to_string(added), true);
  return true;
}

void TStudy::saveLog() {
  TLog* log = environment->log;
  if (log == nullptr) return;
  // A log that could not be written is among the run's lost outputs.
  log->save(claimOutput(environment->config.logFilePath));
}

void TStudy::createStages() {
  const TConfig& config = environment->config;
  files = std::make_unique<TFiles>();
  preProc = std::make_unique<TPreProcDoc>();
  extract = std::make_unique<TExtractGrams>();
  compare = std::make_unique<TCompareGrams>();
  reports = std::make_unique<TReports>();
  files->configure(config);
  preProc->configure(config);
  extract->configure(config);
  compare->configure(config);
  reports->configure(config);
}

bool TStudy::runPhases() {
  if (!buildVocabularies()) return false;
  if (environment->config.collusionMode == 1) {
    // Vocabularies only: their files are the study's result.
    const bool saved = saveVocabularies();
    if (saved) logInfo("log_study_saved", "", true);
    return saved;
  }
  return compareAndSave();
}

bool TStudy::buildVocabularies() {
  if (archive && environment->config.archiveAdd && environment->config.archiveTexts) {
    // The archive keeps the text as read; preprocessing rewrites it in place.
    for (int i = 0; i < files->size(); ++i) {
      TDocument* document = files->document(i);
      if (!document->isTemplate()) document->setKeptText(document->text());
    }
  }
  if (preProc->preProcessAll(*files) <= 0) return false;
  logInfo("log_files_preprocessed", "", true);
  // Extraction frees each text once its chunks are counted.
  if (extract->extractAll(*files) <= 0) return false;
  logInfo("log_extracted_chunks", "", true);
  // Templates were numbered with the documents; from here on they only say what to leave out.
  templates = files->takeTemplates();
  return true;
}

bool TStudy::saveVocabularies() { return files->saveVocabularies() > 0; }

bool TStudy::compareAndSave() {
  const TConfig& config = environment->config;
  // Without templates or a share nothing is left out, and a large study pays nothing for it.
  TLeftOut leftOut;
  std::vector<uint32_t> templateIds;
  if (archive) {
    for (const auto& document : templates) {
      templateIds.insert(templateIds.end(), document->chunkIds().begin(), document->chunkIds().end());
    }
  }
  if (!templates.empty() || config.maxDocumentShare > 0) {
    leftOut = findLeftOut(*files, templates, config.maxDocumentShare);
    if (!templates.empty()) logInfo("log_chunks_left_out_template", intToText(static_cast<int32_t>(leftOut.fromTemplates)));
    if (config.maxDocumentShare > 0) logInfo("log_chunks_left_out_common", intToText(static_cast<int32_t>(leftOut.tooCommon)));
    templates.clear();
    leaveOut(*files, leftOut, config.threads);
  }
  if (archive) {
    // Templates and the class's common wording leave the archived documents' sets too; which
    // wording is too common is the study's own judgement.
    std::string error;
    const int studyDocuments = files->size();
    if (!archive->addArchived(*files, templateIds, leftOut.byNumber, error)) {
      printErrorLine("txcollusion: " + error);
      logError("error_archive_not_read", error);
      return false;
    }
    const int64_t read = files->size() - static_cast<int64_t>(studyDocuments);
    logInfo("log_archived_documents", std::to_string(read) + " of " + std::to_string(read + archive->notLoaded()));
    if (archive->sameNamed() > 0) logInfo("log_archived_same_name", intToText(archive->sameNamed()));
    // TStudy makes the only comparing stage there is.
    static_cast<TCompareGrams&>(*compare).archivedNotLoaded = archive->notLoaded();
  }
  std::vector<char>().swap(leftOut.byNumber);
  std::vector<uint32_t>().swap(templateIds);
  TComparison comparison = compare->compareAll(*files);
  comparison.leftOutChunks = std::move(leftOut.chunks);
  // With a minimum similarity, a study whose pairs all fall below it is still a study.
  const bool filtered = config.minSimilarity > 0;
  if (comparison.pairs.empty() && !(filtered && comparison.compared > 0)) return false;
  logInfo("log_vocabularies_compared", "", true);
  if (filtered) logInfo("log_pairs_compared", std::to_string(comparison.compared));

  const bool vocabularies = saveVocabularies();
  const TSavedReports saved = reports->saveAll(*files, comparison);
  if (filtered) logInfo("log_pairs_written", intToText(saved.written < 0 ? 0 : saved.written));
  const bool nothingKept = filtered && comparison.pairs.empty() && saved.written == 0;
  bool result = vocabularies && (saved.written > 0 || nothingKept);
  if (result) logInfo("log_study_saved", "", true);
  if (!writeReadableResults(config, *files, *preProc, comparison, saved)) result = false;
  return result;
}
