// The run context: configuration, message catalogue, run log and the run's output names, reached
// through currentEnvironment while a run is in progress.
#pragma once

#include "config/config.h"
#include "config/keyvaluefile.h"
#include "context/outputs.h"
#include "log/log.h"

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

// The run in progress, or none. Installed only through TScopedEnvironment.
extern TEnvironment* currentEnvironment;

// Installs an environment as currentEnvironment for its own lifetime and puts back whatever was
// installed before, so that nested owners unwind in any order an exception takes.
class TScopedEnvironment {
 public:
  explicit TScopedEnvironment(TEnvironment& environment) : previous(currentEnvironment) {
    currentEnvironment = &environment;
  }
  ~TScopedEnvironment() { currentEnvironment = previous; }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

 private:
  TEnvironment* previous;
};
