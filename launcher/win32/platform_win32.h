// The launch's platform operations on Win32.
#pragma once

#include <string>

#include "launch_ops.h"

// See TLaunchOps for each operation's contract. readRegString takes any root name other than
// "HKLM" as HKEY_CURRENT_USER, and specialFolder does not examine the shell's result code.
class TWin32Ops : public TLaunchOps {
 public:
  bool readRegString(const std::wstring& view, const std::wstring& root, const std::wstring& key,
                     const std::wstring& name, TRegString& value,
                     std::wstring& error) override;
  std::wstring expandEnvironment(const std::wstring& text) override;
  std::wstring specialFolder(int folder) override;
  bool readTextFile(const std::wstring& path,
                    const std::function<void(std::string_view)>& consume) override;
  std::wstring ansiToWide(const std::string& bytes) override;
  bool directoryExists(const std::wstring& path) override;
  bool setCurrentDir(const std::wstring& path) override;
  unsigned long runProgram(const std::wstring& app, const std::wstring& commandLine) override;
  bool fileOpens(const std::wstring& path) override;
  bool deleteFile(const std::wstring& path) override;
  void sleep(unsigned milliseconds) override;
};
