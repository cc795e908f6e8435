// The windows as the launch drives them.
#include "launch_windows.h"

// Passes the launch's window calls on to the splash, the main form and the application. The splash
// calls use the slot unchecked, so a caller asks SplashExists first, as Launch and WaitForStart
// do.
void TLaunchWindows::SetSplashVersion(const std::wstring& version) {
  splash_->LbVer.SetCaption(version);
}

void TLaunchWindows::StepProgress() { splash_->StepProgress(); }

void TLaunchWindows::CompleteProgress() { splash_->CompleteProgress(); }

void TLaunchWindows::ShowFound(const std::wstring& dirTX, const std::wstring& dirJRE,
                               const std::wstring& verJRE) {
  main_.EdDirTX.SetText(dirTX);
  main_.EdDirJRE.SetText(dirJRE);
  main_.EdVerJRE.SetText(verJRE);
}

void TLaunchWindows::EnableTimer() { main_.Timer.SetEnabled(true); }

void TLaunchWindows::SetStarted() { main_.SetStarted(); }

void TLaunchWindows::ProcessMessages() { app_.ProcessMessages(); }

void TLaunchWindows::ShowMainWindow() {
  // Empties the owner's own slot, so SplashExists is false from here on.
  splash_.reset();
  app_.SetMainFormOnTaskBar(true);
  app_.ShowMainForm = true;
  main_.Show();
}
