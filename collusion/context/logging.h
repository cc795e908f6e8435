// What the stages use of the run context: messages from the catalogue, log entries under their
// switches, and output names. Each needs a run in progress and throws std::logic_error without
// one, so that a caller that forgot its context fails instead of quietly doing less.
#pragma once

#include <string>
#include <vector>

// The catalogue text for key with parameter in place of the placeholder.
std::string message(const std::string& key, const std::string& parameter = "");

// Log entries built from the catalogue: information under "isToshowLog", errors and warnings
// under "isToshowWarning". A timed information entry carries the time since the previous one.
void logInfo(const std::string& key, const std::string& parameter = "", bool timed = false);
void logError(const std::string& key, const std::string& parameter = "");
void logWarning(const std::string& key, const std::string& parameter = "");
// A warning entry governed by "isToshowLog" instead, as a removed document is reported.
void logWarningUnderShowLog(const std::string& key, const std::string& parameter = "");

// The path under which this run writes an output asked for at path; a renamed one is logged as
// "warning_output_renamed".
std::string claimOutput(const std::string& path);

// The settings the configuration could not use, each as a warning.
void logSettingNotes();

// The outputs of this run that could not be written, in the order they failed.
std::vector<std::string> lostOutputs();

class TLogBuffer;
// The same, with the renaming kept in log for later.
std::string claimOutput(const std::string& path, TLogBuffer& log);

// Log entries of one piece of work done apart (one document on a worker thread), kept until
// flush() adds them to the run log, so that the log's order does not depend on the threads.
// The switches are tested when an entry is made, as the helpers above do.
class TLogBuffer {
 public:
  void info(const std::string& key, const std::string& parameter = "");
  void warning(const std::string& key, const std::string& parameter = "");
  void warningUnderShowLog(const std::string& key, const std::string& parameter = "");
  // Adds the kept entries to the run log in the order they were made, and forgets them.
  void flush();
  // Moves other's entries after this one's.
  void append(TLogBuffer& other);

 private:
  struct Entry {
    int level;
    std::string text;
  };
  std::vector<Entry> entries;
};
