// The helpers through which the stages reach the run context.
#include "context/logging.h"

#include <stdexcept>

#include "context/environment.h"

namespace {

// The way to the context for the helpers here: without a run they throw rather than quietly skip
// their work.
TEnvironment& run() {
  if (currentEnvironment == nullptr) throw std::logic_error("no run in progress");
  return *currentEnvironment;
}

// The run log when one is set and the switch is on.
TLog* logFor(bool TConfig::*flag) {
  // Fetched before the switch is tested, so a call outside a run throws whatever the settings. A
  // null result means either that the switch is off or that no log is set; callers treat both
  // alike.
  TEnvironment& environment = run();
  return environment.config.*flag ? environment.log : nullptr;
}

}  // namespace

std::string message(const std::string& key, const std::string& parameter) {
  TEnvironment& environment = run();
  return environment.messages.message(key, parameter, environment.config.placeholder);
}

void logInfo(const std::string& key, const std::string& parameter, bool timed) {
  // The text is built only when it will be logged, which also keeps a switched-off message from
  // adding its key to the catalogue.
  if (TLog* log = logFor(&TConfig::isToshowLog)) log->info(message(key, parameter), timed);
}

// Errors have no switch of their own: they follow isToshowWarning.
void logError(const std::string& key, const std::string& parameter) {
  if (TLog* log = logFor(&TConfig::isToshowWarning)) log->error(message(key, parameter));
}

void logWarning(const std::string& key, const std::string& parameter) {
  if (TLog* log = logFor(&TConfig::isToshowWarning)) log->warning(message(key, parameter));
}

// Logs at warning level but obeys isToshowLog, so it can appear while ordinary warnings are off.
void logWarningUnderShowLog(const std::string& key, const std::string& parameter) {
  if (TLog* log = logFor(&TConfig::isToshowLog)) log->warning(message(key, parameter));
}

std::string claimOutput(const std::string& path) {
  bool renamed = false;
  const std::string claimed = run().outputs.claim(path, renamed);
  // The caller must write to the returned name; the warning reports that same name.
  if (renamed) logWarning("warning_output_renamed", claimed);
  return claimed;
}

// Notes pass through logWarning in the order they were made, so nothing appears when
// isToshowWarning is off.
void logSettingNotes() {
  const TEnvironment& environment = run();
  for (const TConfigNote& note : environment.config.notes) logWarning(note.key, note.parameter);
}

std::vector<std::string> lostOutputs() { return run().outputs.failures.paths(); }

// The name is claimed at once, while the warning waits in the buffer until it is flushed.
std::string claimOutput(const std::string& path, TLogBuffer& log) {
  bool renamed = false;
  const std::string claimed = run().outputs.claim(path, renamed);
  if (renamed) log.warning("warning_output_renamed", claimed);
  return claimed;
}

void TLogBuffer::info(const std::string& key, const std::string& parameter) {
  // The switch is tested and the text built now, not at flush. Level 1 marks information and 3 a
  // warning, which is how flush tells them apart.
  if (logFor(&TConfig::isToshowLog)) entries.push_back(Entry{1, message(key, parameter)});
}

void TLogBuffer::warning(const std::string& key, const std::string& parameter) {
  if (logFor(&TConfig::isToshowWarning)) entries.push_back(Entry{3, message(key, parameter)});
}

void TLogBuffer::warningUnderShowLog(const std::string& key, const std::string& parameter) {
  if (logFor(&TConfig::isToshowLog)) entries.push_back(Entry{3, message(key, parameter)});
}

// Puts the other buffer's entries after those already here, keeping their order. Their texts are
// moved out, so the other is cleared and cannot log them again.
void TLogBuffer::append(TLogBuffer& other) {
  for (Entry& entry : other.entries) entries.push_back(std::move(entry));
  other.entries.clear();
}

// Writes the entries in the order they were added without asking the switches again. With no log
// set they are dropped, and clearing at the end makes a second flush do nothing.
void TLogBuffer::flush() {
  TLog* log = run().log;
  for (const Entry& entry : entries) {
    if (log == nullptr) break;
    if (entry.level == 1) {
      log->info(entry.text);
    } else {
      log->warning(entry.text);
    }
  }
  entries.clear();
}
