// The launcher's two seams: the platform operations the launch needs, and the window side it drives.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Everything the launch asks of the operating system. The Win32 implementation lives in
// platform_win32.cpp; tests use a recording double.
class TLaunchOps {
 public:
  virtual ~TLaunchOps() = default;

  // Reads a string value of root ("HKLM", "HKCU") / key in the registry view "WIN32" or "WIN64".
  // A missing key or value, or a key that cannot be opened, leaves value empty and returns true.
  // Returns false only when the value exists with a type that is not a (expandable) string;
  // error then holds the text to show.
  virtual bool readRegString(const std::wstring& view, const std::wstring& root,
                             const std::wstring& key, const std::wstring& name,
                             std::wstring& value, std::wstring& error) = 0;

  // Path of a shell folder by its number (0x23: common application data); empty on failure.
  virtual std::wstring specialFolder(int folder) = 0;

  // Hands the file's bytes, read in the C run time's text mode (CR LF read as LF), to consume
  // in pieces of any size; false if it does not open.
  virtual bool readTextFile(const std::wstring& path,
                            const std::function<void(std::string_view)>& consume) = 0;

  // Bytes in the system's ANSI code page as UTF-16.
  virtual std::wstring ansiToWide(const std::string& bytes) = 0;

  virtual bool directoryExists(const std::wstring& path) = 0;
  virtual bool setCurrentDir(const std::wstring& path) = 0;

  // Starts app with the command line in the current directory; the process id, or 0 on failure.
  virtual unsigned long runProgram(const std::wstring& app, const std::wstring& commandLine) = 0;

  // True when the file can be opened for reading in text mode (it is closed again at once).
  virtual bool fileOpens(const std::wstring& path) = 0;
  virtual bool deleteFile(const std::wstring& path) = 0;
  virtual void sleep(unsigned milliseconds) = 0;
};

// What the launch does to the windows: the main form implements it.
class TLaunchUi {
 public:
  virtual ~TLaunchUi() = default;
  virtual bool splashExists() = 0;
  virtual void setSplashVersion(const std::wstring& version) = 0;
  virtual void stepProgress() = 0;
  virtual void completeProgress() = 0;
  // Fills the three edits of the main window.
  virtual void showFound(const std::wstring& dirTX, const std::wstring& dirJRE,
                         const std::wstring& verJRE) = 0;
  virtual void enableTimer() = 0;
  virtual void setStarted() = 0;
  virtual void processMessages() = 0;
  virtual void showMainWindow() = 0;
};
