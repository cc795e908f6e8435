// The launch's platform operations on Win32, and the free functions they are made of.
#pragma once

#include <string>

#include "launch_ops.h"

// Reads a string value of a key under root "HKLM" or "HKCU" (any other name: HKEY_CURRENT_USER)
// in view "WIN32" or "WIN64". See TLaunchOps::readRegString for the outcome.
bool ReadRegString(const std::wstring& view, const std::wstring& root, const std::wstring& key,
                   const std::wstring& name, std::wstring& value, std::wstring& error);

// The default location of a shell folder by number; the shell's result code is not examined.
std::wstring GetSpecialFolder(int folder);

// Starts app with commandLine (both passed as they are) in our current directory and with our
// environment; does not wait. The process id, or 0 when it did not start.
unsigned long RunProgram(const std::wstring& app, const std::wstring& commandLine);

// Does path name a folder, following a link to its target.
bool DirectoryExists(const std::wstring& path);

class TWin32Ops : public TLaunchOps {
 public:
  bool readRegString(const std::wstring& view, const std::wstring& root, const std::wstring& key,
                     const std::wstring& name, std::wstring& value,
                     std::wstring& error) override;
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
