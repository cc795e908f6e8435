// The splash window: product artwork, version and a progress bar mirrored on the taskbar.
#pragma once

#include <string>

#include "forms.h"

class TFormSplash : public TForm {
 public:
  // Created hidden, owned by the application's window.
  explicit TFormSplash(TApplication& app);
  ~TFormSplash() override { DestroyHandle(); }

  TImage Image;
  TLabel LbVer;
  TPanel PnFrame;
  TPanel PnPgr;
  TTaskbar Taskbar;

  // Show handler: a bar of one pixel, the taskbar at 100 and then at 0.
  void FormShow();
  // One random step of the bar; called once per poll for the start signal.
  void StepProgress();
  // The bar and the taskbar full.
  void CompleteProgress();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;
  void Paint(HDC dc) override;
  void Shown() override { FormShow(); }
  HBRUSH CtlColorStatic(HDC dc, HWND control) override;

 private:
  void SetBarWidth(int width);
  TFont versionFont_;
  TBrush black_;
  TBrush artwork_;  // pattern brush of the artwork, the version label's background
};
