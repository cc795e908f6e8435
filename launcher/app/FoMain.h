// The main window: shown only when the Java application cannot be started, with what was found.
#pragma once

#include <string>

#include "forms.h"
#include "launch.h"

class TFormMain : public TForm, private TLaunchUi {
 public:
  // Builds the form from its design, hidden, with the timer disabled.
  TFormMain();
  ~TFormMain() override { DestroyHandle(); }

  // The launch that the form's construction runs: returns when Java signalled its start, when
  // the main window is shown, or with error set when the registry could not be read.
  TLaunchEnd Launch(TLaunchOps& ops, std::wstring& error);

  TLabel LbDirTX;
  TImage Image1;
  TLabel LbDirJRE;
  TLabel LbVerJRE;
  TLabel Label1;
  TEdit EdDirTX;
  TButton BtClose;
  TEdit EdDirJRE;
  TEdit EdVerJRE;
  TTimer Timer;

  void BtCloseClick();
  // Closes the form once the Java application has signalled its start.
  void TimerTimer();
  // Frees the splash, gives the main form its taskbar button and shows it.
  void ShowMainWindow();
  bool Started() const { return FStarted; }

 protected:
  void Paint(HDC dc) override;
  void Command(int id, int code) override;
  void TimerEvent(UINT_PTR id) override;
  void Destroyed() override;

 private:
  bool splashExists() override;
  void setSplashVersion(const std::wstring& version) override;
  void stepProgress() override;
  void completeProgress() override;
  void showFound(const std::wstring& dirTX, const std::wstring& dirJRE,
                 const std::wstring& verJRE) override;
  void enableTimer() override;
  void setStarted() override;
  void processMessages() override;
  void showMainWindow() override { ShowMainWindow(); }

  bool FStarted = false;
  TGdiObject font_;
};

// The application's main form once its construction has returned; null before and after.
extern TFormMain* FormMain;
