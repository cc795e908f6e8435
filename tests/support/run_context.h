// Installs a run context for tests of code that reads settings and logs through the run context.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "context/environment.h"
#include "log/log.h"

class RunContext {
 public:
  // settings: configuration key/value pairs; the catalogue stays empty, so every message reads as
  // its key, a blank and its parameter.
  explicit RunContext(std::initializer_list<std::pair<const char*, const char*>> settings) {
    for (const auto& [key, value] : settings) store.setValue(key, value);
    environment = std::make_unique<TEnvironment>(store);
    environment->log = &log;
    installed.emplace(*environment);
  }

  // A context with only the two logging switches set.
  static std::unique_ptr<RunContext> withSwitches(bool showLog, bool showWarning) {
    return std::make_unique<RunContext>(std::initializer_list<std::pair<const char*, const char*>>{
        {"isToshowLog", showLog ? "1" : "0"}, {"isToshowWarning", showWarning ? "1" : "0"}});
  }
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // Each entry as "level text", elapsed marks cut off.
  std::vector<std::string> entries() const {
    std::vector<std::string> texts;
    for (const TLogEntry& entry : log.getEntries()) {
      std::string text = entry.text;
      const size_t mark = text.rfind(" [");
      if (mark != std::string::npos && text.back() == ']') text.erase(mark);
      texts.push_back(std::to_string(entry.level) + " " + text);
    }
    return texts;
  }

  TKeyValueFile store;
  TLog log;
  std::unique_ptr<TEnvironment> environment;

 private:
  std::optional<TScopedEnvironment> installed;
};
