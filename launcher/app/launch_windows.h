// The windows as the launch drives them: the splash while it exists, the main form and the
// application's message loop.
#pragma once

#include <memory>
#include <string>

#include "FoMain.h"
#include "FoSplash.h"
#include "launch_ops.h"

class TLaunchWindows : public TLaunchUi {
 public:
  // splash is the owner's slot: ShowMainWindow empties it, which frees the splash.
  TLaunchWindows(TApplication& app, std::unique_ptr<TFormSplash>& splash, TFormMain& main)
      : app_(app), splash_(splash), main_(main) {}

  bool SplashExists() override { return splash_ != nullptr; }
  void SetSplashVersion(const std::wstring& version) override;
  void StepProgress() override;
  void CompleteProgress() override;
  void ShowFound(const std::wstring& dirTX, const std::wstring& dirJRE,
                 const std::wstring& verJRE) override;
  void EnableTimer() override;
  void SetStarted() override;
  void ProcessMessages() override;
  // Frees the splash, gives the main form its own taskbar button and shows it.
  void ShowMainWindow() override;

 private:
  TApplication& app_;
  std::unique_ptr<TFormSplash>& splash_;
  TFormMain& main_;
};
