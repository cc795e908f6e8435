// Test double for both launch seams: a scripted registry, files and folders, and a log of every
// call in order. failAt makes the Nth fallible call fail, as a broken system would.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "launch_ops.h"

// ASCII view of a wide text, for readable call logs and messages.
inline std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

class TFakeLaunch : public TLaunchOps, public TLaunchUi {
 public:
  // Registry values by "VIEW|key|name".
  std::map<std::wstring, std::wstring> registry;
  std::set<std::wstring> wrongType;   // same form: values that are not strings
  std::set<std::wstring> expandable;  // same form: values stored as REG_EXPAND_SZ
  std::map<std::wstring, std::wstring> environment;  // variables by name
  std::map<std::wstring, std::string> files;  // text-mode contents by path
  std::set<std::wstring> dirs;
  std::set<std::wstring> programs;  // paths that start as a process
  std::wstring appData = L"C:\\ProgramData";
  // The started application creates this file on the poll with this number (1 = first).
  std::wstring signalPath = L"C:\\ProgramData\\Tessarinox\\tx-start.txt";
  int signalAtPoll = 1;
  bool splash = true;
  int failAt = 0;  // 0: nothing fails
  static constexpr std::size_t kReadPart = 7;

  std::vector<std::string> calls;
  int fallibleCalls = 0;
  bool started = false;
  int polls = 0;

  static std::wstring Key(const std::wstring& view, const std::wstring& key,
                          const std::wstring& name) {
    return view + L"|" + key + L"|" + name;
  }

  bool readRegString(const std::wstring& view, const std::wstring& root, const std::wstring& key,
                     const std::wstring& name, TRegString& value,
                     std::wstring& error) override {
    log("readRegString " + Narrow(view) + " " + Narrow(root) + " " + Narrow(key) + " " +
        Narrow(name));
    value = TRegString{};
    const std::wstring k = Key(view, key, name);
    if (failNow() || wrongType.count(k)) {
      error = L"Invalid data type for '" + name + L"'";
      return false;
    }
    auto it = registry.find(k);
    if (it != registry.end()) value = TRegString{it->second, expandable.count(k) > 0};
    return true;
  }

  // As Windows does it: an undefined %NAME% stays as it is.
  std::wstring expandEnvironment(const std::wstring& text) override {
    log("expandEnvironment " + Narrow(text));
    std::wstring out;
    std::size_t at = 0;
    std::size_t open = 0;
    while ((open = text.find(L'%', at)) != std::wstring::npos) {
      const std::size_t close = text.find(L'%', open + 1);
      if (close == std::wstring::npos) break;
      const auto it = environment.find(text.substr(open + 1, close - open - 1));
      out += text.substr(at, open - at);
      out += it != environment.end() ? it->second : text.substr(open, close - open + 1);
      at = close + 1;
    }
    return out + text.substr(at);
  }

  std::wstring specialFolder(int folder) override {
    log("specialFolder " + std::to_string(folder));
    return appData;
  }

  bool readTextFile(const std::wstring& path,
                    const std::function<void(std::string_view)>& consume) override {
    log("readTextFile " + Narrow(path));
    auto it = files.find(path);
    if (failNow() || it == files.end()) return false;
    // In small parts, as a reader with a small buffer would hand them on.
    const std::string_view bytes = it->second;
    for (std::size_t at = 0; at < bytes.size(); at += kReadPart) {
      consume(bytes.substr(at, kReadPart));
    }
    return true;
  }

  std::wstring ansiToWide(const std::string& bytes) override {
    return std::wstring(bytes.begin(), bytes.end());
  }

  bool directoryExists(const std::wstring& path) override {
    log("directoryExists " + Narrow(path));
    return !failNow() && dirs.count(path) > 0;
  }

  bool setCurrentDir(const std::wstring& path) override {
    log("setCurrentDir " + Narrow(path));
    return !failNow() && dirs.count(path) > 0;
  }

  unsigned long runProgram(const std::wstring& app, const std::wstring& commandLine) override {
    log("runProgram " + Narrow(app) + "|" + Narrow(commandLine));
    if (failNow() || programs.count(app) == 0) return 0;
    started = true;
    return 4242;
  }

  bool fileOpens(const std::wstring& path) override {
    log("fileOpens " + Narrow(path));
    if (path == signalPath && started && ++polls >= signalAtPoll) files[path];
    return !failNow() && files.count(path) > 0;
  }

  bool deleteFile(const std::wstring& path) override {
    log("deleteFile " + Narrow(path));
    if (failNow()) return false;
    return files.erase(path) > 0;
  }

  void sleep(unsigned milliseconds) override { log("sleep " + std::to_string(milliseconds)); }

  bool SplashExists() override { return splash; }
  void SetSplashVersion(const std::wstring& version) override {
    log("SetSplashVersion " + Narrow(version));
  }
  void StepProgress() override { log("StepProgress"); }
  void CompleteProgress() override { log("CompleteProgress"); }
  void ShowFound(const std::wstring& dirTX, const std::wstring& dirJRE,
                 const std::wstring& verJRE) override {
    log("ShowFound " + Narrow(dirTX) + "|" + Narrow(dirJRE) + "|" + Narrow(verJRE));
  }
  void EnableTimer() override { log("EnableTimer"); }
  void SetStarted() override { log("SetStarted"); }
  void ProcessMessages() override { log("ProcessMessages"); }
  void ShowMainWindow() override {
    log("ShowMainWindow");
    splash = false;  // the main window frees the splash
  }

  // Calls whose text starts with prefix.
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  void log(std::string call) { calls.push_back(std::move(call)); }
  bool failNow() { return ++fallibleCalls == failAt; }
};
