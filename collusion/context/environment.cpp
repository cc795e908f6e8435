// The run context.
#include "context/environment.h"

#include "base/paths.h"

TEnvironment* currentEnvironment = nullptr;

TEnvironment::TEnvironment(TKeyValueFile& store) : config(store) {
  messages.load(config.interLangFileName);
  // A catalogue saved in the ANSI code page reads in the names' encoding: the log is then in one.
  if (!messages.readAsUtf8()) messages.recodeValues(&ansiInNameEncoding);
}
