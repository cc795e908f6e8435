// The run context: configuration, message catalogue, run log and the run's output names, reached
// by every subsystem through currentEnvironment while a run is in progress.
#pragma once

#include <set>
#include <string>

#include "config/config.h"
#include "config/keyvaluefile.h"
#include "log/log.h"

// The paths a run has written to. Several documents are often called alike (every student's
// essay.txt in a folder of its own); a later output whose path this run already used gets a free
// name instead of silently replacing the earlier file.
class TRunOutputs {
 public:
  // The path to write: the one asked for when this run has not used it, otherwise the first free
  // of name~2.ext, name~3.ext, ... (the number before the last extension of the file name).
  // Reserves the returned path; a renamed one is logged as "warning_output_renamed".
  std::string claim(const std::string& path);

 private:
  std::set<std::string> used;
};

class TEnvironment {
 public:
  // Builds the configuration from store and loads the catalogue it names; a catalogue that cannot
  // be opened raises CmtException.
  explicit TEnvironment(TKeyValueFile& store);

  TConfig config;
  TKeyValueFile messages;
  TLog* log = nullptr;  // borrowed from the entry point
  TRunOutputs outputs;
};

extern TEnvironment* currentEnvironment;

// The path under which this run writes an output asked for at path (see TRunOutputs::claim).
std::string claimOutput(const std::string& path);

// The catalogue text for key with parameter in place of the placeholder.
std::string message(const std::string& key, const std::string& parameter = "");

// Log entries built from the catalogue, each added only when its switch is on and a run is in
// progress: information under "isToshowLog", errors and warnings under "isToshowWarning".
void logInfo(const std::string& key, const std::string& parameter = "", bool timed = false);
void logError(const std::string& key, const std::string& parameter = "");
void logWarning(const std::string& key, const std::string& parameter = "");
