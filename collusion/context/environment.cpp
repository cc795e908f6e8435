// The run context.
#include "context/environment.h"

TEnvironment* currentEnvironment = nullptr;

TEnvironment::TEnvironment(TKeyValueFile& store) : config(store) {
  messages.load(config.interLangFileName);
}
