// The fixed sequence of a study, once for one process and for the processes of a job.
#include "run/study.h"

#include <new>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "archive/archived.h"
#include "base/fileio.h"
#include "base/filestatus.h"
#include "base/paths.h"
#include "base/text.h"
#include "context/logging.h"
#include "grams/extract.h"
#include "preproc/preproc.h"
#include "reports/reports.h"
#include "run/console.h"
#include "summary/summary.h"

namespace {

// What the per-document phases leave for the rest of the study.
struct TCut {
  std::optional<TChunkSets> sets;  // with comparing: the documents' numbered chunks
  std::vector<TChunkSet> templates;
  std::vector<std::string> keptTexts;  // the texts as read, for the archive
};

// The study's sequence, what differs between one process and many behind phases.
class TSequence {
 public:
  TSequence(TKeyValueFile& store, TStudyPhases& phases, TArchiveStudy* archive)
      : store(store), phases(phases), config(currentEnvironment->config), archive(archive) {}

  bool run();

 private:
  bool list();
  bool load();
  std::optional<TCut> cut();
  // Puts in keptTexts the texts of asRead (as read, by document) of the documents cutting left.
  void keepReadTexts(std::vector<std::pair<const TDocument*, std::string>>& asRead,
                     std::vector<std::string>& keptTexts) const;
  bool vocabulariesOnly(TCut& cut);
  bool compareAndSave(TCut& cut);
  // Puts the archived documents that can reach the minimum after the study's; false on a failure.
  bool readArchive(TNumbered& numbered);
  bool addToArchive(const std::vector<std::string>& keptTexts);

  TKeyValueFile& store;
  TStudyPhases& phases;
  const TConfig& config;
  TArchiveStudy* archive;
  TFiles files;
  TPreProcDoc preProc;
  std::vector<std::string> archivedTexts;
};

bool TSequence::list() {
  files.configure(config);
  const int added = files.addFiles(store);
  phases.share(files);
  if (added > 0) return true;
  // Otherwise the log would hold nothing between its first and last line.
  if (phases.writes()) printErrorLine("txcollusion: the configuration lists no document (file1, file2, ... or folder1, ...)");
  logError("error_no_documents");
  return false;
}

bool TSequence::load() {
  const std::vector<const TDocument*> before = documentsOf(files);
  files.readAll();
  const int32_t loaded = phases.gathered(files, before).documents;
  if (phases.writes()) {
    const std::vector<const TDocument*> listed = documentsOf(phases.listing(files));
    TFiles::reportLoaded(loaded, config.collusionMode, listed.empty() ? nullptr : listed.front());
  }
  return loaded > 0;
}

std::optional<TCut> TSequence::cut() {
  TCut cut;
  // The archive keeps the text as read; preprocessing rewrites it in place.
  std::vector<std::pair<const TDocument*, std::string>> asRead;
  if (archive != nullptr && config.archiveAdd && config.archiveTexts) {
    for (int i = 0; i < files.size(); ++i) asRead.emplace_back(files.document(i), files.document(i)->text());
  }
  preProc.configure(config);
  if (files.size() > 0) {
    preProc.preProcessAll(files);
  } else if (phases.writes()) {
    logInfo("log_start_preProc");
  }
  phases.gathered(files, documentsOf(files), config.isToshowLog ? message("log_start_preProc") : std::string());
  if (phases.writes()) logInfo("log_files_preprocessed", "", true);
  if (!phases.filesPresent(files)) return std::nullopt;
  TExtractGrams extract;
  extract.configure(config);
  const std::vector<const TDocument*> before = documentsOf(files);
  if (config.collusionMode == 1) {
    if (extract.extractAll(files) < 0) return std::nullopt;
  } else {
    cut.sets = extract.numberAll(files);
    if (!cut.sets) return std::nullopt;
  }
  const TLeft left = phases.gathered(files, before);
  // Templates were cut with the documents and come after them; from here on they only say what to
  // leave out.
  const size_t templates = files.takeTemplates().size();
  if (cut.sets) {
    cut.templates.assign(std::make_move_iterator(cut.sets->sets.end() - static_cast<std::ptrdiff_t>(templates)),
                         std::make_move_iterator(cut.sets->sets.end()));
    cut.sets->sets.resize(cut.sets->sets.size() - templates);
  }
  keepReadTexts(asRead, cut.keptTexts);
  if (left.documents + left.templates == 0) return std::nullopt;
  if (phases.writes()) logInfo("log_extracted_chunks", "", true);
  return cut;
}

void TSequence::keepReadTexts(std::vector<std::pair<const TDocument*, std::string>>& asRead,
                              std::vector<std::string>& keptTexts) const {
  if (asRead.empty()) return;
  // Cutting removed the documents without a chunk: the texts go with the documents left.
  std::unordered_map<const TDocument*, size_t> place;
  for (size_t k = 0; k < asRead.size(); ++k) place.emplace(asRead[k].first, k);
  keptTexts.resize(static_cast<size_t>(files.size()));
  for (int i = 0; i < files.size(); ++i) keptTexts[static_cast<size_t>(i)] = std::move(asRead[place.at(files.document(i))].second);
}

bool TSequence::vocabulariesOnly(TCut&) {
  // Vocabularies only: their files are the study's result.
  const bool saved = files.saveVocabularies() > 0;
  if (saved) logInfo("log_study_saved", "", true);
  return saved;
}

bool TSequence::readArchive(TNumbered& numbered) {
  // Templates and the class's common wording leave the archived documents' sets too; which
  // wording is too common is the study's own judgement.
  std::string error;
  const int studyDocuments = files.size();
  if (!archive->addArchived(files, numbered.sets, numbered.templateIds, numbered.leftOut.byNumber, archivedTexts,
                            error)) {
    printErrorLine("txcollusion: " + error);
    logError("error_archive_not_read", error);
    return false;
  }
  const int64_t read = files.size() - static_cast<int64_t>(studyDocuments);
  logInfo("log_archived_documents", std::to_string(read) + " of " + std::to_string(read + archive->notLoaded()));
  if (archive->sameNamed() > 0) logInfo("log_archived_same_name", intToText(archive->sameNamed()));
  return true;
}

bool TSequence::compareAndSave(TCut& cut) {
  TNumbered numbered = phases.number(std::move(*cut.sets), std::move(cut.templates));
  if (phases.writes() && numbered.templatesRead) {
    logInfo("log_chunks_left_out_template", intToText(static_cast<int32_t>(numbered.leftOut.fromTemplates)));
  }
  if (phases.writes() && config.maxDocumentShare > 0) {
    logInfo("log_chunks_left_out_common", intToText(static_cast<int32_t>(numbered.leftOut.tooCommon)));
  }
  const int studyDocuments = files.size();
  if (archive != nullptr && !readArchive(numbered)) return false;
  std::vector<char>().swap(numbered.leftOut.byNumber);
  std::vector<uint32_t>().swap(numbered.templateIds);
  TFoundPairs found = phases.compare(files, numbered.sets);
  TComparison& comparison = found.comparison;
  // Archived documents sharing too little to reach the minimum with any study document were left
  // in the archive: their pairs were compared all the same.
  if (archive != nullptr && config.collusionMode >= 2) comparison.compared += int64_t{studyDocuments} * archive->notLoaded();
  comparison.leftOutChunks = std::move(numbered.leftOut.chunks);
  // With a minimum similarity, a study whose pairs all fall below it is still a study.
  const bool filtered = config.minSimilarity > 0;
  if (!phases.goesOn(!(comparison.pairs.empty() && !(filtered && comparison.compared > 0)))) return false;
  if (phases.writes()) logInfo("log_vocabularies_compared", "", true);
  if (phases.writes() && filtered) logInfo("log_pairs_compared", std::to_string(comparison.compared));
  const bool vocabularies = phases.saveVocabularies(files, numbered.sets) > 0;
  if (!phases.writes()) return true;
  TReports reports;
  reports.configure(config);
  TFiles& listing = phases.listing(files);
  const TSavedReports saved = reports.saveAll(listing, found.reportSets ? *found.reportSets : numbered.sets, comparison);
  if (filtered) logInfo("log_pairs_written", intToText(saved.written < 0 ? 0 : saved.written));
  const bool nothingKept = filtered && comparison.pairs.empty() && saved.written == 0;
  bool result = vocabularies && (saved.written > 0 || nothingKept);
  if (result) logInfo("log_study_saved", "", true);
  if (!writeReadableResults(config, listing, archivedTexts, preProc, comparison, saved)) result = false;
  return result;
}

bool TSequence::addToArchive(const std::vector<std::string>& keptTexts) {
  // A run that lost an output has not succeeded: the archive stays as it was.
  if (!lostOutputs().empty()) {
    const std::string error = "an output could not be written, so the archive " + config.archive +
                              " was left as it was";
    printErrorLine("txcollusion: " + error);
    logError("error_archive_not_added", error);
    return false;
  }
  std::vector<std::string> replaced;
  std::string error;
  size_t added = 0;
  if (!archive->addStudy(files, keptTexts, replaced, added, error)) {
    printErrorLine("txcollusion: " + error);
    logError("error_archive_not_added", error);
    return false;
  }
  for (const std::string& name : replaced) logWarning("warning_archive_replaced", name);
  logInfo("log_archive_added", std::to_string(added), true);
  return true;
}

bool TSequence::run() {
  if (!list() || !load()) return false;
  std::optional<TCut> cutDocuments = cut();
  if (!cutDocuments) return false;
  const bool result = config.collusionMode == 1 ? vocabulariesOnly(*cutDocuments) : compareAndSave(*cutDocuments);
  if (result && archive != nullptr && config.archiveAdd && phases.writes()) return addToArchive(cutDocuments->keptTexts);
  return result;
}

}  // namespace

bool runStudyDocuments(TKeyValueFile& store, TStudyPhases& phases, TArchiveStudy* archive) {
  return TSequence(store, phases, archive).run();
}

TStudy::TStudy(TMakePhases makePhases) : makePhases(std::move(makePhases)) {}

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
  std::unique_ptr<TArchiveStudy> archive;
  if (entries > 0 && checksPass(archive)) {
    logInfo("log_start_collusion");
    logSettingNotes();
    std::unique_ptr<TStudyPhases> phases;
    try {
      phases = makePhases ? makePhases(environment->config) : std::make_unique<TLocalPhases>(environment->config);
      result = runStudyDocuments(store, *phases, archive.get());
    } catch (const std::bad_alloc&) {
      if (phases) phases->abandon();
      endAfterSystemFailure();
      throw;
    } catch (const std::system_error&) {
      if (phases) phases->abandon();
      endAfterSystemFailure();
      throw;
    } catch (...) {
      if (phases) phases->abandon();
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

bool TStudy::checksPass(std::unique_ptr<TArchiveStudy>& archive) {
  const TConfig& config = environment->config;
  // Without an output folder the outputs would land at the file system's root.
  const std::string missingKey = firstMissingOutputKey(config);
  if (!missingKey.empty()) {
    printErrorLine("txcollusion: the configuration gives no " + missingKey + "; nothing was written");
    return false;
  }
  bool exist = true;
  for (const TOutputFolderKey& output : outputFolders(config)) {
    if (isDirectory(output.folder)) continue;
    printErrorLine("txcollusion: the folder that " + output.key + " names does not exist or is not a folder: " +
                   output.folder);
    exist = false;
  }
  if (!exist) {
    printErrorLine("txcollusion: nothing was done; create the folder or correct the configuration");
    return false;
  }
  if (!config.archive.empty()) {
    // An archive made otherwise, or no archive at all, would make every comparison wrong.
    archive = std::make_unique<TArchiveStudy>();
    std::string error;
    if (!archive->open(config, error)) {
      printErrorLine("txcollusion: " + error + "; nothing was done");
      return false;
    }
  }
  for (const TConfig::TUnknownKey& unknown : config.unknownKeys) {
    if (unknown.nearest.empty()) {
      printErrorLine("txcollusion: " + unknown.key + " configuration keys are not known and are ignored");
      continue;
    }
    printErrorLine("txcollusion: the configuration key " + unknown.key +
                   " is not known and is ignored (nearest known key: " + unknown.nearest + ")");
  }
  return true;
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

void TStudy::saveLog() {
  TLog* log = environment->log;
  if (log == nullptr) return;
  // A log that could not be written is among the run's lost outputs.
  log->save(claimOutput(environment->config.logFilePath));
}
