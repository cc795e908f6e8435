// The main window.
#include "FoMain.h"

#include "control_ids.h"
#include "resource.h"

namespace {

constexpr UINT_PTR kTimerId = 1;

// Turns a position and size into the edges a RECT holds: At(8, 80, 511, 21) ends at right 519,
// bottom 101.
RECT At(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

}  // namespace

TFormMain::TFormMain(TApplication& app) : TForm(app), font_(CreatePixelFont(L"Tahoma", 11)) {
  const HFONT font = font_.get();
  // Without a window nothing below can be created, so the form is left with no controls and no
  // attached timer.
  if (!CreateHandle(TX_CLASS_MAIN, L"Tessarinox Launcher", 527, 211,
                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_CONTROLPARENT,
                    nullptr, clBtnFace())) {
    return;
  }
  // In creation order, which is also the tab order of the edits and the button.
  LbDirTX.Create(*this, idLbDirTX, At(8, 64, 1, 1), L"Tessarinox's main folder", font);
  // The image is drawn by Paint on the form itself, unlike the labels, edits and button, which are
  // created with ids.
  Image1.Bounds = At(8, 8, 32, 32);
  Image1.SetIcon(static_cast<HICON>(LoadImageW(app.Instance(), MAKEINTRESOURCEW(IDI_TXLAUNCHER),
                                               IMAGE_ICON, 32, 32, 0)));
  LbDirJRE.Create(*this, idLbDirJRE, At(8, 112, 1, 1), L"JRE's main folder", font);
  LbVerJRE.Create(*this, idLbVerJRE, At(8, 152, 1, 1), L"JRE's version", font);
  Label1.CreateWrapped(*this, idLabel1, At(56, 8, 463, 41),
                       L"The Tessarinox Launcher is responsible to test and validate the Java "
                       L"Runtime Environment in order to start the Tessarinox's JAR file. If you "
                       L"are seeing this, then Tessarinox was unable to find the JRE.",
                       font);
  EdDirTX.CreateReadOnly(*this, idEdDirTX, At(8, 80, 511, 21), font, akLeft | akTop | akRight);
  // Its right edge, 444 + 75 = 519, lines up with that of the wide edits, and the right and bottom
  // anchors tie it to that corner.
  BtClose.Create(*this, idBtClose, At(444, 178, 75, 25), L"Close", font, akRight | akBottom);
  EdDirJRE.CreateReadOnly(*this, idEdDirJRE, At(8, 128, 511, 21), font, akLeft | akTop | akRight);
  EdVerJRE.CreateReadOnly(*this, idEdVerJRE, At(8, 168, 118, 21), font, akLeft | akTop);
  AddControl(EdDirTX);
  AddControl(BtClose);
  AddControl(EdDirJRE);
  AddControl(EdVerJRE);
  // Attaching takes the form's handle, so it must follow CreateHandle; the timer then stays off
  // until something enables it.
  Timer.Attach(Handle(), kTimerId, 1000);
  Timer.SetEnabled(false);
}

void TFormMain::BtCloseClick() { Close(); }

void TFormMain::TimerTimer() {
  // Each tick only looks at the flag that SetStarted sets, so the form closes at the next tick
  // after it, not at once.
  if (started_) BtCloseClick();
}

void TFormMain::Paint(HDC dc) { Image1.Paint(dc); }

void TFormMain::Command(int id, int code) {
  // A button can send other notifications under the same id, so the code is checked as well.
  if (id == idBtClose && code == BN_CLICKED) BtCloseClick();
}

void TFormMain::TimerEvent(UINT_PTR id) {
  if (id == kTimerId) TimerTimer();
}

void TFormMain::Destroyed() {
  Timer.SetEnabled(false);
  // Closing the main form ends the application.
  if (App().MainForm == this) PostQuitMessage(0);
}
