// Entry formatting, the elapsed-time marks and writing the log file.
#include "log/log.h"

#include <ctime>

#include "base/text.h"
#include "base/textwriter.h"

// Collects a run's entries in memory, each stamped with the local time when it is added, and
// writes them all out on save. A timed entry also carries the lap since the previous timed one, or
// since the log was made, as formatDuration renders it. One mutex covers both the entries and the
// stopwatch, so order, stamps and laps agree.
const std::string defaultTimeFormat = "%Y-%m-%d %H:%M:%S";

std::string formatDuration(double seconds) {
  if (seconds < 0) return std::string();
  const long long whole = static_cast<long long>(seconds);
  const long long hours = whole / 3600;
  const long long minutes = (whole % 3600) / 60;
  std::string text;
  if (hours < 10) text += "0";
  text += std::to_string(hours) + ":";
  if (minutes < 10) text += "0";
  text += std::to_string(minutes) + ":";
  // Truncated after the floating-point computation: a lap of 0.29 s shows .28.
  const double rest = (seconds - static_cast<double>(hours * 3600 + minutes * 60)) * 100;
  std::string digits = std::to_string(static_cast<long long>(rest));
  // Seconds and hundredths are cut from one number: 3725.5 leaves 5.5 after 01:02, which becomes
  // 550, is padded to 0550 and splits into 05.50.
  if (digits.size() < 4) digits = std::string(4 - digits.size(), '0') + digits;
  return text + digits.substr(0, 2) + "." + digits.substr(2);
}

std::string formatNow(const std::string& format) {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char buffer[80] = {};
  if (local == nullptr) return std::string();
  // strftime returns 0 when the result does not fit the 80 bytes, so an overlong format gives an
  // empty string.
  const size_t length =
      std::strftime(buffer, sizeof buffer, (format.empty() ? defaultTimeFormat : format).c_str(), local);
  return std::string(buffer, length);
}

std::string TLogEntry::toText() const {
  std::string line = "(";
  line += intToText(level);
  line += ") ";
  line += stamp;
  line += ": ";
  line += text;
  return line;
}

double TStopwatch::lapSeconds() const {
  const auto elapsed = std::chrono::steady_clock::now() - lapStart;
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 1000.0;
}

void TLog::info(const std::string& text, bool timed) {
  if (!timed) {
    add(1, text);
    return;
  }
  // Held while the lap is read, restarted and appended, so two threads cannot mark the same lap.
  // add would lock this non-recursive mutex again, hence the direct push.
  const std::lock_guard<std::mutex> guard(lock);
  const std::string marked = text + " [" + formatDuration(stopwatch.lapSeconds()) + "]";
  stopwatch.restartLap();
  entries.push_back(TLogEntry{formatNow(defaultTimeFormat), 1, marked});
}

void TLog::add(int level, const std::string& text) {
  const std::lock_guard<std::mutex> guard(lock);
  entries.push_back(TLogEntry{formatNow(defaultTimeFormat), level, text});
}

int TLog::save(const std::string& path) const {
  if (path.empty()) return -1;
  const std::lock_guard<std::mutex> guard(lock);
  TTextWriter writer;
  if (!writer.open(path)) return -1;
  for (const TLogEntry& entry : entries) {
    writer.write(entry.toText());
    writer.write("\n");
  }
  if (!writer.close()) return -1;
  return static_cast<int>(entries.size());
}
