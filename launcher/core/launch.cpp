// The launch of the Java application; every system call goes through TLaunchOps.
#include "launch.h"

const wchar_t* const kUninstallKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"{7B2E4F90-1A6C-4E83-B5D2-3C9F0A6E1D47}_is1";
const wchar_t* const kJavaSoftKey = L"SOFTWARE\\JavaSoft";
const wchar_t* const kJreLayoutFirst = L"Java Runtime Environment";
const wchar_t* const kJreLayoutSecond = L"JRE";

std::wstring QuoteText(const std::wstring& text, const std::wstring& quote) {
  if (quote.empty()) return text;
  return quote + text + quote;
}

std::wstring ExcludeTrailingPathDelimiter(const std::wstring& path) {
  if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
  return path;
}

void TLastLine::feed(std::string_view bytes) {
  for (char c : bytes) {
    current_ += c;
    if (c == '\n' || current_.size() >= maxPiece_) {
      last_.swap(current_);
      current_.clear();
    }
  }
}

std::string TLastLine::result() const {
  std::string piece = current_.empty() ? last_ : current_;
  // The pieces are C strings: a NUL byte ends the text of its piece.
  const std::size_t nul = piece.find('\0');
  if (nul != std::string::npos) piece.resize(nul);
  return piece;
}

std::string LastTextLine(const std::string& text, std::size_t maxPiece) {
  TLastLine reader(maxPiece);
  reader.feed(text);
  return reader.result();
}

int LaunchExitStatus(TLaunchEnd end) {
  switch (end) {
    case TLaunchEnd::Started:
      return 0;
    case TLaunchEnd::MainWindow:
      return 1;
    case TLaunchEnd::Error:
      break;
  }
  return 2;
}

namespace {

// One view's string, expanded when it is stored as expandable.
bool ReadRegStringInView(TLaunchOps& ops, const std::wstring& view, const std::wstring& root,
                         const std::wstring& key, const std::wstring& name, std::wstring& value,
                         std::wstring& error) {
  value.clear();
  TRegString stored;
  if (!ops.readRegString(view, root, key, name, stored, error)) return false;
  value = stored.expandable ? ops.expandEnvironment(stored.text) : stored.text;
  return true;
}

}  // namespace

bool ReadRegStringAnyView(TLaunchOps& ops, const std::wstring& root, const std::wstring& key,
                          const std::wstring& name, std::wstring& value, std::wstring& error) {
  if (!ReadRegStringInView(ops, L"WIN32", root, key, name, value, error)) return false;
  if (!value.empty()) return true;
  return ReadRegStringInView(ops, L"WIN64", root, key, name, value, error);
}

std::wstring ProductDataFolder(TLaunchOps& ops) {
  return ops.specialFolder(kCommonAppData) + L"\\Tessarinox";
}

std::wstring ReadVersion(TLaunchOps& ops) {
  TLastLine reader(kVersionPieceBytes);
  const auto consume = [&reader](std::string_view bytes) { reader.feed(bytes); };
  if (!ops.readTextFile(ProductDataFolder(ops) + L"\\tx-ver.txt", consume)) return L"";
  return ops.ansiToWide(reader.result());
}

namespace {

// Version and folder of one runtime layout; the folder key is read even for an empty version.
bool ReadJavaLayout(TLaunchOps& ops, const std::wstring& layout, TFoundPaths& found,
                    std::wstring& error) {
  const std::wstring base = std::wstring(kJavaSoftKey) + L"\\" + layout;
  if (!ReadRegStringAnyView(ops, L"HKLM", base, L"CurrentVersion", found.verJRE, error)) {
    return false;
  }
  return ReadRegStringAnyView(ops, L"HKLM", base + L"\\" + found.verJRE, L"JavaHome",
                              found.dirJRE, error);
}

}  // namespace

bool FindPaths(TLaunchOps& ops, TFoundPaths& found, std::wstring& error) {
  found = TFoundPaths{};
  if (!ReadRegStringAnyView(ops, L"HKLM", kUninstallKey, L"InstallLocation", found.dirTX,
                            error)) {
    return false;
  }
  if (!ReadJavaLayout(ops, kJreLayoutFirst, found, error)) return false;
  // Only a missing version sends us to the second layout; a version without JavaHome does not.
  if (!found.verJRE.empty()) return true;
  return ReadJavaLayout(ops, kJreLayoutSecond, found, error);
}

std::wstring JavaCommandLine(const std::wstring& dirTX) {
  return L" -Dfile.encoding=UTF-8 -jar " + QuoteText(dirTX + L"\\bin\\Tessarinox.jar", L"\"");
}

void WaitForStart(TLaunchOps& ops, TLaunchUi& ui, const std::wstring& signalPath) {
  for (;;) {
    if (ops.fileOpens(signalPath)) {
      if (ui.SplashExists()) ui.CompleteProgress();
      ui.SetStarted();
      ops.deleteFile(signalPath);  // a file we cannot delete changes nothing now
      return;
    }
    if (ui.SplashExists()) ui.StepProgress();
    ui.ProcessMessages();
    ops.sleep(kPollMilliseconds);
  }
}

TLaunchEnd Launch(TLaunchOps& ops, TLaunchUi& ui, std::wstring& error) {
  if (ui.SplashExists()) ui.SetSplashVersion(ReadVersion(ops));

  TFoundPaths found;
  if (!FindPaths(ops, found, error)) return TLaunchEnd::Error;
  const std::wstring dirTX = ExcludeTrailingPathDelimiter(found.dirTX);
  const std::wstring dirJRE = ExcludeTrailingPathDelimiter(found.dirJRE);
  ui.ShowFound(dirTX, dirJRE, found.verJRE);

  // The runtime starts in the installation's bin folder: it inherits our current directory.
  const std::wstring bin = dirTX + L"\\bin";
  if (!ops.directoryExists(bin) || !ops.setCurrentDir(bin)) {
    ui.ShowMainWindow();
    return TLaunchEnd::MainWindow;
  }

  // A signal left over from an earlier run would end this launch before the new
  // application is up.
  const std::wstring signalPath = ProductDataFolder(ops) + L"\\tx-start.txt";
  ops.deleteFile(signalPath);

  const std::wstring app = QuoteText(dirJRE + L"\\bin\\javaw.exe", L"");
  if (ops.runProgram(app, JavaCommandLine(dirTX)) == 0) {
    ui.ShowMainWindow();
    return TLaunchEnd::MainWindow;
  }
  ui.EnableTimer();
  WaitForStart(ops, ui, signalPath);
  return TLaunchEnd::Started;
}
