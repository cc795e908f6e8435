// The run context and the helpers through which the stages build messages and log entries.
#include "run/environment.h"

// Null outside a run. The helpers below check for that, so code that uses them also works without
// one.
TEnvironment* currentEnvironment = nullptr;

TEnvironment::TEnvironment(TKeyValueFile& store) : config(store) {
  // The catalogue's name comes from the configuration, so config has to be built before this.
  messages.load(config.interLangFileName);
}

namespace {

// Windows file names ignore case and accept both separators; elsewhere a path is its bytes.
std::string pathKey(const std::string& path) {
#ifdef _WIN32
  std::string key = path;
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
#else
  return path;
#endif
}

std::string numbered(const std::string& path, int number) {
  const size_t separator = path.find_last_of("/\\");
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  size_t dot = path.rfind('.');
  // A dot before the file name belongs to a folder, so the number goes at the end: out.d/readme
  // gives out.d/readme~2.
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  return path.substr(0, dot) + "~" + std::to_string(number) + path.substr(dot);
}

}  // namespace

std::string TRunOutputs::claim(const std::string& path) {
  // The insertion is test and reservation in one. Only names claimed in this run count; the disk
  // is not consulted, so an earlier run's file does not cause a new name.
  if (used.insert(pathKey(path)).second) return path;
  for (int number = 2;; ++number) {
    // Built from the path asked for, not from the last candidate, so a third essay.voc becomes
    // essay~3.voc.
    const std::string candidate = numbered(path, number);
    if (used.insert(pathKey(candidate)).second) {
      logWarning("warning_output_renamed", candidate);
      return candidate;
    }
  }
}

std::string claimOutput(const std::string& path) {
  if (currentEnvironment == nullptr) return path;
  return currentEnvironment->outputs.claim(path);
}

std::string message(const std::string& key, const std::string& parameter) {
  // Without a catalogue the key itself stands in for the text, followed by a space even when the
  // parameter is empty.
  if (currentEnvironment == nullptr) return key + " " + parameter;
  return currentEnvironment->messages.message(key, parameter, currentEnvironment->config.placeholder);
}

namespace {
bool canLog() { return currentEnvironment != nullptr && currentEnvironment->log != nullptr; }
}  // namespace

void logInfo(const std::string& key, const std::string& parameter, bool timed) {
  if (!canLog() || !currentEnvironment->config.isToshowLog) return;
  currentEnvironment->log->info(message(key, parameter), timed);
}

void logError(const std::string& key, const std::string& parameter) {
  if (!canLog() || !currentEnvironment->config.isToshowWarning) return;
  currentEnvironment->log->error(message(key, parameter));
}

void logWarning(const std::string& key, const std::string& parameter) {
  if (!canLog() || !currentEnvironment->config.isToshowWarning) return;
  currentEnvironment->log->warning(message(key, parameter));
}
