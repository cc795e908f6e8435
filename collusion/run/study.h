// The run controller: one study from configuration to saved results.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/keyvaluefile.h"
#include "context/environment.h"
#include "log/log.h"
#include "run/phases.h"

class TArchiveStudy;

class TStudy {
 public:
  // makePhases gives the phases that differ between one process and many, for the run's
  // configuration; without it the study runs in this process alone.
  using TMakePhases = std::function<std::unique_ptr<TStudyPhases>(const TConfig& config)>;
  explicit TStudy(TMakePhases makePhases = nullptr);
  TStudy(const TStudy&) = delete;
  TStudy& operator=(const TStudy&) = delete;

  // True when every step succeeded. A configuration or message file that cannot be opened raises
  // CmtException; the log is written at the end whenever the configuration gave an entry, also
  // when the system ends the study with std::bad_alloc or std::system_error, which go on to the
  // caller.
  bool run(const std::string& configPath, TLog* log);

 private:
  // Before any work: an output folder the configuration lacks or that does not exist, an archive
  // that cannot be used (opened into archive when it can), keys it does not know named; false when
  // the study cannot go on.
  bool checksPass(std::unique_ptr<TArchiveStudy>& archive);
  // Writes the log where the configuration says; a log that cannot be written is a lost output.
  void saveLog();
  // Names each output the run could not write on the error stream, once; true when there was one.
  bool nameLostOutputs() const;
  // When the system ends the study (out of memory or threads): its log as far as it got, where a
  // finished study puts it, and the outputs it lost, before the failure goes on to the caller.
  void endAfterSystemFailure() noexcept;

  TMakePhases makePhases;
  // Only while run() is in progress; published as currentEnvironment by its scoped owner.
  TEnvironment* environment = nullptr;
};

// The documents of the study whose configuration is store, from listing to saved results, on
// every process of the study: the same sequence for one process and for many, what differs behind
// phases. The run's context (currentEnvironment) is in place and its checks passed.
// archive: the earlier years' documents, when the configuration names an archive (one process).
bool runStudyDocuments(TKeyValueFile& store, TStudyPhases& phases, TArchiveStudy* archive);
