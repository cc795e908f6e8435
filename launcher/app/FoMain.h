// The main window: shown only when the Java application cannot be started, with what was found.
#pragma once

#include "forms.h"

class TFormMain : public TForm {
 public:
  // Builds the form from its design, hidden, with the timer disabled.
  explicit TFormMain(TApplication& app);
  ~TFormMain() override { DestroyHandle(); }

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
  void SetStarted() { started_ = true; }
  bool Started() const { return started_; }

 protected:
  void Paint(HDC dc) override;
  void Command(int id, int code) override;
  void TimerEvent(UINT_PTR id) override;
  void Destroyed() override;

 private:
  bool started_ = false;
  TFont font_;
};
