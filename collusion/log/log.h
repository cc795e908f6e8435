// The run log: time-stamped entries collected in memory and written once, at the end of a run.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

extern const std::string defaultTimeFormat;  // "%Y-%m-%d %H:%M:%S"

// hh:mm:ss.cc with hundredths truncated, not rounded; hours unlimited; "" for negative seconds.
std::string formatDuration(double seconds);
// Current local time by strftime; an empty format means defaultTimeFormat.
std::string formatNow(const std::string& format);

struct TLogEntry {
  std::string stamp;
  int level = 1;  // 1 information, 2 error, 3 warning
  std::string text;

  // "(level) stamp: text"
  std::string toText() const;
};

// Wall time since the current lap began, in whole milliseconds as a 1000-tick clock would count it.
class TStopwatch {
 public:
  TStopwatch() { restartLap(); }
  double lapSeconds() const;
  void restartLap() { lapStart = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point lapStart;
};

// Entries may be added from several threads; each lands whole, in the order the calls took the lock.
class TLog {
 public:
  // Level 1; a timed entry gets " [elapsed]" appended and restarts the lap.
  void info(const std::string& text, bool timed = false);
  void error(const std::string& text) { add(2, text); }
  void warning(const std::string& text) { add(3, text); }
  // Writes every entry, one line each; -1 for an empty path, a file that cannot be opened, or a
  // write or close that failed (a partial log is not a saved log); otherwise the entries written.
  int save(const std::string& path) const;

  // Only while no other thread adds entries.
  const std::vector<TLogEntry>& getEntries() const { return entries; }

 private:
  void add(int level, const std::string& text);

  mutable std::mutex lock;
  std::vector<TLogEntry> entries;
  TStopwatch stopwatch;
};
