// The run controller: one study from configuration to saved results.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/archived.h"
#include "compare/compare.h"
#include "documents/files.h"
#include "grams/extract.h"
#include "log/log.h"
#include "preproc/preproc.h"
#include "reports/reports.h"
#include "context/environment.h"

class TStudy {
 public:
  TStudy();
  virtual ~TStudy();
  TStudy(const TStudy&) = delete;
  TStudy& operator=(const TStudy&) = delete;

  // True when every step succeeded. A configuration or message file that cannot be opened raises
  // CmtException; the log is written at the end whenever the configuration gave an entry, also
  // when the system ends the study with std::bad_alloc or std::system_error, which go on to the
  // caller.
  bool run(const std::string& configPath, TLog* log);

 protected:
  // The documents from listing to saved results, once the run's context and checks are in place.
  virtual bool runDocuments(TKeyValueFile& store);
  // Only while run() is in progress; published as currentEnvironment by its scoped owner.
  TEnvironment* environment = nullptr;

 private:
  void createStages();
  // Names on the error stream each output folder that does not exist; true when all do.
  bool outputFoldersExist() const;
  // Adds the configuration's documents; says so when it lists none.
  bool listsDocuments(TKeyValueFile& store);
  bool runPhases();
  bool buildVocabularies();
  // Writes every document's vocabulary file; true when at least one was written.
  bool saveVocabularies();
  bool compareAndSave();
  // archiveAdd: this run's documents into the archive, once every output is written.
  bool addToArchive();
  void saveLog();
  // Names each output the run could not write on the error stream, once; true when there was one.
  bool nameLostOutputs() const;
  // When the system ends the study (out of memory or threads): its log as far as it got, where a
  // finished study puts it, and the outputs it lost, before the failure goes on to the caller.
  void endAfterSystemFailure() noexcept;

  std::unique_ptr<TFiles> files;
  std::unique_ptr<TPreProc> preProc;
  std::unique_ptr<TExtract> extract;
  std::unique_ptr<TCompare> compare;
  std::unique_ptr<TReports> reports;
  // Read, cut and numbered with the documents, then taken out of the set before comparing.
  std::vector<std::unique_ptr<TDocument>> templates;
  // The earlier years' documents, with "archive".
  std::unique_ptr<TArchiveStudy> archive;
};
