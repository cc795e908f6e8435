// The splash window.
#include "FoSplash.h"

#include "control_ids.h"
#include "progress.h"
#include "resource.h"

TFormSplash::TFormSplash(TApplication& app)
    : TForm(app), Taskbar(app), versionFont_(CreatePixelFont(L"Tahoma", 13)),
      black_(CreateSolidBrush(clBlack)) {
  // Clipping the label out keeps the form from painting over its text before it redraws.
  if (!CreateHandle(TX_CLASS_SPLASH, L"Tessarinox", 458, 222, WS_POPUP | WS_CLIPCHILDREN,
                    WS_EX_TOPMOST, app.Handle(), clBlack)) {
    return;
  }
  Image.Bounds = RECT{0, 0, 458, 222};
  Image.SetBitmap(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                  MAKEINTRESOURCEW(IDB_SPLASH), IMAGE_BITMAP, 0,
                                                  0, LR_CREATEDIBSECTION)));
  if (Image.Bitmap()) artwork_.reset(CreatePatternBrush(Image.Bitmap()));
  // Right-justified: the right edge stays at 429 whatever the version's length.
  LbVer.Create(*this, idLbVer, RECT{400, 65, 429, 81}, L"1.0.0", versionFont_.get(), true);

  PnFrame.Left = 229;
  PnFrame.Top = 160;
  PnFrame.Width = 200;
  PnFrame.Height = 8;
  PnFrame.FlatBevel = true;
  PnFrame.ParentBackground = true;

  PnPgr.Left = 229;
  PnPgr.Top = 160;
  PnPgr.Width = 100;
  PnPgr.Height = 6;
  PnPgr.Color = clWhite;
  PnPgr.Visible = false;

  Taskbar.ProgressMaxValue = 100;
  Taskbar.SetProgressState(TBPF_NORMAL);
}

void TFormSplash::FormShow() {
  PnPgr.Visible = true;
  SetBarWidth(1);
  Taskbar.SetProgressValue(100);
  Taskbar.SetProgressValue(0);
}

void TFormSplash::StepProgress() {
  const int frame = PnFrame.Width;
  const int step = RandomBetween(1, LargestStep(frame, PnPgr.Width));
  SetBarWidth(SteppedWidth(frame, PnPgr.Width, step));
  Taskbar.SetProgressValue(ProgressPercent(frame, PnPgr.Width));
}

void TFormSplash::CompleteProgress() {
  SetBarWidth(PnFrame.Width);
  Taskbar.SetProgressValue(100);
}

void TFormSplash::SetBarWidth(int width) {
  PnPgr.Width = width;
  if (!Handle()) return;
  RECT frame = PnFrame.Rect();
  InvalidateRect(Handle(), &frame, FALSE);
}

LRESULT TFormSplash::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Alt+F4 hides the splash; the launch goes on and frees it.
  if (msg == WM_CLOSE) {
    Hide();
    return 0;
  }
  return TForm::HandleMessage(msg, wparam, lparam);
}

void TFormSplash::Paint(HDC dc) {
  Image.Paint(dc);
  PnFrame.Paint(dc);
  PnPgr.Paint(dc);
}

HBRUSH TFormSplash::CtlColorStatic(HDC dc, HWND control) {
  SetTextColor(dc, clWhite);
  if (control == LbVer.Handle() && artwork_) {
    // The label fills itself with the artwork behind it, lined up with the form's, so its text
    // sits on the picture and a new text needs nothing erased first.
    SetBkMode(dc, TRANSPARENT);
    const RECT at = LbVer.Bounds();
    SetBrushOrgEx(dc, Image.Bounds.left - at.left, Image.Bounds.top - at.top, nullptr);
    return artwork_.get();
  }
  SetBkColor(dc, clBlack);
  return black_.get();
}
