// The launcher's two seams: the platform operations the launch needs, and the window side it drives.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// A registry string as stored: an expandable one still holds its %NAME% references.
struct TRegString {
  std::wstring text;
  bool expandable = false;  // REG_EXPAND_SZ
};

// Everything the launch asks of the operating system. The Win32 implementation lives in
// win32/platform_win32.cpp; tests use a recording double (fake_launch.h).
class TLaunchOps {
 public:
  virtual ~TLaunchOps() = default;

  // Reads a string value of root ("HKLM", "HKCU") / key in the registry view "WIN32" or "WIN64".
  // A missing key or value, or a key that cannot be opened, leaves value empty and returns true.
  // Returns false only when the value exists with a type that is not a (expandable) string;
  // error then holds the text to show.
  virtual bool readRegString(const std::wstring& view, const std::wstring& root,
                             const std::wstring& key, const std::wstring& name,
                             TRegString& value, std::wstring& error) = 0;

  // text with every %NAME% of a defined environment variable replaced by its value; undefined
  // names stay as they are. The text unchanged when it cannot be expanded.
  virtual std::wstring expandEnvironment(const std::wstring& text) = 0;

  // Path of a shell folder by its number (0x23: common application data); empty on failure.
  virtual std::wstring specialFolder(int folder) = 0;

  // Hands the file's bytes, read in the C run time's text mode (CR LF read as LF), to consume
  // in pieces of any size; false if it does not open.
  virtual bool readTextFile(const std::wstring& path,
                            const std::function<void(std::string_view)>& consume) = 0;

  // Bytes in the system's ANSI code page as UTF-16.
  virtual std::wstring ansiToWide(const std::string& bytes) = 0;

  // Does path name a folder, following a link to its target.
  virtual bool directoryExists(const std::wstring& path) = 0;
  virtual bool setCurrentDir(const std::wstring& path) = 0;

  // Starts app with commandLine (both passed as they are) in the current directory and with our
  // environment; does not wait. The process id, or 0 when it did not start.
  virtual unsigned long runProgram(const std::wstring& app, const std::wstring& commandLine) = 0;

  // True when the file can be opened for reading in text mode (it is closed again at once).
  virtual bool fileOpens(const std::wstring& path) = 0;
  virtual bool deleteFile(const std::wstring& path) = 0;
  virtual void sleep(unsigned milliseconds) = 0;
};

// What the launch does to the windows. Its operations carry the names the forms give them.
class TLaunchUi {
 public:
  virtual ~TLaunchUi() = default;
  virtual bool SplashExists() = 0;
  // The splash's version label.
  virtual void SetSplashVersion(const std::wstring& version) = 0;
  virtual void StepProgress() = 0;
  virtual void CompleteProgress() = 0;
  // Fills the three edits of the main window.
  virtual void ShowFound(const std::wstring& dirTX, const std::wstring& dirJRE,
                         const std::wstring& verJRE) = 0;
  // From now on the main window's timer closes it once the start was signalled.
  virtual void EnableTimer() = 0;
  virtual void SetStarted() = 0;
  // Handles the pending window messages, so that the splash repaints while we poll.
  virtual void ProcessMessages() = 0;
  // Frees the splash and shows the main window with what was found.
  virtual void ShowMainWindow() = 0;
};
