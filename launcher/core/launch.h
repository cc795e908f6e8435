// The launch of the Java application: discovery of the installation and runtime, the product
// version, the start of javaw.exe and the wait for its start signal. Platform-free; see launch_ops.h.
#pragma once

#include <string>
#include <string_view>

#include "launch_ops.h"

// Registry key parts, all under HKEY_LOCAL_MACHINE.
extern const wchar_t* const kUninstallKey;
extern const wchar_t* const kJavaSoftKey;
extern const wchar_t* const kJreLayoutFirst;
extern const wchar_t* const kJreLayoutSecond;

// Shell folder number of the common application-data folder.
constexpr int kCommonAppData = 0x23;
// tx-ver.txt is read in pieces of at most this many bytes, each counting as a line.
constexpr std::size_t kVersionPieceBytes = 254;
constexpr unsigned kPollMilliseconds = 500;

struct TFoundPaths {
  std::wstring dirTX;   // installation folder as stored
  std::wstring dirJRE;  // runtime folder as stored
  std::wstring verJRE;  // runtime version
};

enum class TLaunchEnd {
  Started,     // the Java application signalled its start
  MainWindow,  // the start was impossible or failed; the main window is shown
  Error,       // a registry read failed hard; nothing is shown but the error
};

// The program's exit status after a launch that ended so: 0 only when the Java application
// signalled its start, 1 when the main window was shown, 2 after an error box.
int LaunchExitStatus(TLaunchEnd end);

// quote + text + quote; the text alone when quote is empty.
std::wstring QuoteText(const std::wstring& text, const std::wstring& quote);

// path without one trailing backslash, if it has one.
std::wstring ExcludeTrailingPathDelimiter(const std::wstring& path);

// The last line of a text fed in parts of any size, as read by a line reader with a buffer of
// maxPiece + 1 bytes: a longer line comes in pieces, each counting as a line; the line feed stays
// part of its line; a piece ends at its first NUL byte. Holds one piece at most, whatever the
// text's length.
class TLastLine {
 public:
  explicit TLastLine(std::size_t maxPiece) : maxPiece_(maxPiece) {}
  void feed(std::string_view bytes);
  // Empty when nothing was fed.
  std::string result() const;

 private:
  std::size_t maxPiece_;
  std::string current_;  // the piece being read
  std::string last_;     // the last complete piece
};

// TLastLine over the whole text at once.
std::string LastTextLine(const std::string& text, std::size_t maxPiece);

// The 32-bit view first, the 64-bit view when that gave an empty string; an expandable string is
// taken with its environment variables expanded. False (with error) as soon as one read fails hard.
bool ReadRegStringAnyView(TLaunchOps& ops, const std::wstring& root, const std::wstring& key,
                          const std::wstring& name, std::wstring& value, std::wstring& error);

// Folder of the product's files under the common application-data folder.
std::wstring ProductDataFolder(TLaunchOps& ops);

// Last line of tx-ver.txt, with its line feed if it has one; empty if the file does not open.
std::wstring ReadVersion(TLaunchOps& ops);

// Installation folder, then the runtime in the first layout, then in the second layout when
// the first has no version. False (with error) when a registry read failed hard.
bool FindPaths(TLaunchOps& ops, TFoundPaths& found, std::wstring& error);

// The command line given to javaw.exe for the installation folder dirTX.
std::wstring JavaCommandLine(const std::wstring& dirTX);

// Polls signalPath every 500 ms until it opens, stepping the splash and handling messages between
// polls; then completes the splash, marks the start and deletes the file. No time-out.
void WaitForStart(TLaunchOps& ops, TLaunchUi& ui, const std::wstring& signalPath);

// The whole launch, run by the program entry once both windows exist: returns when the Java
// application signalled its start, when the main window is shown, or with error set when the
// registry could not be read.
TLaunchEnd Launch(TLaunchOps& ops, TLaunchUi& ui, std::wstring& error);
