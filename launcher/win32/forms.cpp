// The small form layer on plain Win32.
#include "forms.h"

#include <commctrl.h>

#include <cstdlib>
#include <ctime>

COLORREF clBtnFace() { return GetSysColor(COLOR_BTNFACE); }

TFont CreatePixelFont(const wchar_t* face, int pixels) {
  // A negative height asks for the height of the characters; a positive one would include the
  // space above them and give smaller text.
  return TFont(CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face));
}

namespace {

const wchar_t kApplicationClass[] = L"TApplication";

void RegisterFormClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int iconId) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(iconId));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);  // a class registered before stays as it is
}

}  // namespace

// ---- TApplication ----

TApplication::TApplication(HINSTANCE instance, const std::wstring& title, int iconId)
    : instance_(instance), title_(title), iconId_(iconId) {}

// CoUninitialize must match a successful CoInitializeEx, so it runs only when comReady_ was set.
TApplication::~TApplication() {
  if (handle_) DestroyWindow(handle_);
  if (comReady_) CoUninitialize();
}

// Must run before the taskbar progress is first used, because TTaskbar creates its COM object only
// once and needs COM ready by then.
void TApplication::Initialize() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // Seeds the generator behind RandomBetween; otherwise the splash bar would take the same steps
  // at every start.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  RegisterFormClass(instance_, kApplicationClass, WndProc, iconId_);
  // A visible window of no size: it shows no pixels but owns the taskbar button.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  // The last argument hands this object to WndProc, which stores it during WM_NCCREATE.
  handle_ = CreateWindowExW(0, kApplicationClass, title_.c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                            nullptr, nullptr, instance_, this);
  if (handle_) ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

void TApplication::SetMainFormOnTaskBar(bool onTaskBar) {
  mainFormOnTaskBar_ = onTaskBar;
  // Only one of the two windows should own a taskbar button, so this one hides when the main form
  // takes over.
  if (handle_) ShowWindow(handle_, onTaskBar ? SW_HIDE : SW_SHOWNOACTIVATE);
}

HWND TApplication::TaskbarWindow() const {
  // Until a main form exists the application window stands in, so progress can be shown while the
  // splash is up.
  if (mainFormOnTaskBar_ && MainForm) return MainForm->Handle();
  return handle_;
}

// IsDialogMessageW dispatches what it accepts, so such a message must not go through
// DispatchMessageW a second time.
void TApplication::Dispatch(MSG& msg) {
  // Tab and the arrow keys move between the main form's controls.
  if (MainForm && MainForm->Handle() && IsDialogMessageW(MainForm->Handle(), &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Empties the queue and returns without waiting, which lets a longer job keep the windows alive
// between its steps.
void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageW has removed the quit message, so GetMessageW in Run would wait for it in
      // vain; the flag carries the request over.
      terminated_ = true;
      return;
    }
    Dispatch(msg);
  }
}

void TApplication::Run() {
  if (ShowMainForm && MainForm) MainForm->Show();
  MSG msg;
  while (!terminated_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns -1 on failure, which a plain truth test would take for a message and
    // dispatch stale content.
    if (got == 0 || got == -1) break;
    Dispatch(msg);
  }
  terminated_ = true;
}

void TApplication::ShowException(const std::wstring& message) {
  // Topmost, so that a splash still on top cannot hide it.
  MessageBoxW(handle_, message.c_str(), title_.c_str(), MB_OK | MB_ICONERROR | MB_TOPMOST);
}

LRESULT CALLBACK TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* app = reinterpret_cast<TApplication*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Close from the taskbar button closes the main form, if there is one yet.
  if (msg == WM_CLOSE) {
    // The message ends here in either case: DefWindowProcW would destroy the application window
    // itself.
    if (app && app->MainForm) app->MainForm->Close();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// ---- Controls ----

void TWinControl::CreateControl(TForm& form, const wchar_t* windowClass, int id, RECT bounds,
                                DWORD style, DWORD exStyle, const std::wstring& text,
                                HFONT font) {
  id_ = id;
  // Kept unchanged as the starting point for ApplyAnchors, which works from these bounds and not
  // from the current ones.
  design_ = bounds;
  handle_ = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                            bounds.left, bounds.top, bounds.right - bounds.left,
                            bounds.bottom - bounds.top, form.Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
  // The control uses the font without owning it, so the caller must keep it alive as long as the
  // control.
  if (handle_ && font) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TWinControl::SetText(const std::wstring& text) {
  if (handle_) SetWindowTextW(handle_, text.c_str());
}

std::wstring TWinControl::Text() const {
  if (!handle_) return L"";
  const int length = GetWindowTextLengthW(handle_);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(handle_, text.data(), length + 1);
  // The reported length can exceed the real one, so the count actually copied decides; a failure
  // gives empty text.
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

RECT TWinControl::Bounds() const {
  RECT r{};
  if (!handle_) return r;
  GetWindowRect(handle_, &r);
  // Turns screen coordinates into those of the parent, which MoveWindow expects. The rectangle is
  // passed as two points.
  MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (handle_) MoveWindow(handle_, left, top, width, height, TRUE);
}

void TLabel::Create(TForm& form, int id, RECT design, const std::wstring& text, HFONT font,
                    bool rightJustify) {
  font_ = font;
  // Set before SetCaption below, which would otherwise return without fitting the size. The
  // control starts empty, and that call supplies both text and size.
  autoSize_ = true;
  rightJustify_ = rightJustify;
  const DWORD align = rightJustify ? SS_RIGHT : SS_LEFT;
  CreateControl(form, L"STATIC", id, design, align | SS_NOPREFIX, 0, L"", font);
  SetCaption(text);
}

// Leaves autoSize_ alone, so the label keeps its given bounds and the static control wraps the
// text inside them.
void TLabel::CreateWrapped(TForm& form, int id, RECT bounds, const std::wstring& text,
                           HFONT font) {
  font_ = font;
  CreateControl(form, L"STATIC", id, bounds, SS_LEFT | SS_NOPREFIX, 0, text, font);
}

void TLabel::SetCaption(const std::wstring& text) {
  SetText(text);
  if (!autoSize_ || !Handle()) return;
  // An empty caption keeps the height of one line, and a final line break opens an empty
  // line, which DrawText would not count.
  std::wstring measured = text;
  // With the added blank, "2.4.1\n" is measured as two lines.
  if (measured.empty() || measured.back() == L'\n') measured += L' ';
  RECT size{0, 0, 0, 0};
  {
    TWindowDC dc(Handle());
    // A window's DC does not come with the font set by WM_SETFONT; without this selection the text
    // would be measured in the default font.
    TSelection font(dc.get(), font_);
    DrawTextW(dc.get(), measured.c_str(), static_cast<int>(measured.size()), &size,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  }
  const RECT now = Bounds();
  // Keeps the right edge in place: with the edge at 150 and a text 40 wide, the label begins at
  // 110.
  const int left = rightJustify_ ? now.right - size.right : now.left;
  SetBounds(left, now.top, size.right, size.bottom);
}

void TEdit::CreateReadOnly(TForm& form, int id, RECT bounds, HFONT font, unsigned anchors) {
  Anchors = anchors;
  // Read-only but still a tab stop, so that the text can be selected and copied from the keyboard.
  CreateControl(form, L"EDIT", id, bounds, WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
                WS_EX_CLIENTEDGE, L"", font);
}

void TButton::Create(TForm& form, int id, RECT bounds, const std::wstring& text, HFONT font,
                     unsigned anchors) {
  Anchors = anchors;
  CreateControl(form, L"BUTTON", id, bounds, WS_TABSTOP | BS_PUSHBUTTON, 0, text, font);
}

// ---- Drawn controls ----

void TImage::SetBitmap(HBITMAP bitmap) {
  // Handed over to bitmap_, so the caller must not delete it. Bounds then take the size of the
  // picture, since Paint copies without scaling; a null bitmap leaves them as they are.
  bitmap_.reset(bitmap);
  BITMAP info{};
  if (bitmap && GetObjectW(bitmap, sizeof(info), &info)) {
    Bounds.right = Bounds.left + info.bmWidth;
    Bounds.bottom = Bounds.top + info.bmHeight;
  }
}

void TImage::SetIcon(HICON icon) { icon_.reset(icon); }

void TImage::Paint(HDC dc) const {
  const int width = Bounds.right - Bounds.left;
  const int height = Bounds.bottom - Bounds.top;
  // An icon wins over a bitmap and is stretched to Bounds, which SetIcon does not adjust.
  if (icon_) {
    DrawIconEx(dc, Bounds.left, Bounds.top, icon_.get(), width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  if (!bitmap_) return;
  TMemoryDC memory(CreateCompatibleDC(dc));
  // Declared after the memory DC, so it is destroyed first: the picture's selection ends while the
  // DC still exists.
  TSelection picture(memory.get(), bitmap_.get());
  BitBlt(dc, Bounds.left, Bounds.top, width, height, memory.get(), 0, 0, SRCCOPY);
}

void TPanel::Paint(HDC dc) const {
  if (!Visible) return;
  RECT r = Rect();
  if (!ParentBackground) {
    TBrush brush(CreateSolidBrush(Color));
    FillRect(dc, &r, brush.get());
  }
  // This brush belongs to the system and is not deleted, unlike the one created above.
  if (FlatBevel) FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
}

void TTimer::Attach(HWND owner, UINT_PTR id, UINT interval) {
  owner_ = owner;
  id_ = id;
  interval_ = interval;
  // Repeats a state chosen before the window existed, which SetEnabled could only remember.
  SetEnabled(enabled_);
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!owner_) return;
  if (enabled) {
    // Enabling a running timer under the same id restarts its interval instead of adding a second
    // timer.
    SetTimer(owner_, id_, interval_, nullptr);
  } else {
    KillTimer(owner_, id_);
  }
}

bool TTaskbar::Ready() {
  // One attempt only: after a failure the taskbar progress stays off, and the remembered values
  // have no visible effect.
  if (!tried_) {
    tried_ = true;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, list_.out()))) {
      if (FAILED(list_->HrInit())) list_.reset();
    }
  }
  return static_cast<bool>(list_) && app_.TaskbarWindow();
}

void TTaskbar::SetProgressState(TBPFLAG state) {
  state_ = state;
  if (Ready()) list_->SetProgressState(app_.TaskbarWindow(), state);
}

void TTaskbar::SetProgressValue(int value) {
  value_ = value;
  if (!Ready()) return;
  const HWND window = app_.TaskbarWindow();
  // Sent again with each value, because TaskbarWindow may by now return another window than the
  // one that got the state.
  list_->SetProgressState(window, state_);
  list_->SetProgressValue(window, static_cast<ULONGLONG>(value),
                          static_cast<ULONGLONG>(ProgressMaxValue));
}

// ---- TForm ----

TForm::~TForm() { DestroyHandle(); }

void TForm::DestroyHandle() {
  // No reset is needed: destroying the window sends WM_NCDESTROY, where WndProc clears handle_, so
  // a second call does nothing.
  if (handle_) DestroyWindow(handle_);
}

bool TForm::CreateHandle(const wchar_t* className, const std::wstring& caption, int clientWidth,
                         int clientHeight, DWORD style, DWORD exStyle, HWND owner,
                         COLORREF color) {
  const HINSTANCE instance = app_.Instance();
  RegisterFormClass(instance, className, WndProc, app_.IconId());
  background_.reset(CreateSolidBrush(color));
  // Set before the window is created, because a WM_SIZE during creation already makes ApplyAnchors
  // subtract it.
  design_ = SIZE{clientWidth, clientHeight};
  RECT frame{0, 0, clientWidth, clientHeight};
  // Widens the client size by border and caption, so the centring below uses the outer size: 400
  // wide on a screen of 1920 starts at 760.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // The returned handle is not needed: WndProc stores it during WM_NCCREATE, so messages sent
  // while the window is being created already find it.
  CreateWindowExW(exStyle, className, caption.c_str(), style, x, y, width, height, owner, nullptr,
                  instance, this);
  return handle_ != nullptr;
}

bool TForm::Visible() const { return handle_ && IsWindowVisible(handle_); }

void TForm::Show() {
  if (!handle_) return;
  const bool wasVisible = Visible();
  ShowWindow(handle_, SW_SHOWNORMAL);
  // Paints at once, so the content appears even if the caller does not return to the message loop
  // soon.
  UpdateWindow(handle_);
  // Runs only on the change from hidden to visible, not when Show is called on a visible form.
  if (!wasVisible) Shown();
}

void TForm::Hide() {
  if (handle_) ShowWindow(handle_, SW_HIDE);
}

void TForm::Close() {
  // Destroys the window rather than hiding it; the form object remains, with a null handle.
  if (handle_) DestroyWindow(handle_);
}

void TForm::ApplyAnchors(int clientWidth, int clientHeight) {
  // For a client 50 wider than designed, a control anchored left and right grows by 50, one
  // anchored only right moves by 50, and one without akRight keeps its place. Starting from the
  // design each time keeps repeated resizing from adding up errors.
  const int dx = clientWidth - design_.cx;
  const int dy = clientHeight - design_.cy;
  for (TWinControl* control : controls_) {
    RECT r = control->design_;
    const unsigned a = control->Anchors;
    if (a & akRight) {
      r.right += dx;
      if (!(a & akLeft)) r.left += dx;
    }
    if (a & akBottom) {
      r.bottom += dy;
      if (!(a & akTop)) r.top += dy;
    }
    control->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(handle_, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, background_.get());
      // Tells Windows that the background is done.
      return 1;
    }
    case WM_PAINT: {
      TPaintDC dc(handle_);
      Paint(dc.get());
      return 0;
    }
    case WM_COMMAND:
      Command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_TIMER:
      TimerEvent(wparam);
      return 0;
    case WM_SIZE:
      // A minimized window reports a client size of 0 by 0, which would drag the anchored controls
      // out of place.
      if (wparam != SIZE_MINIMIZED) ApplyAnchors(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      HBRUSH brush = CtlColorStatic(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
      // Without a brush from the form the message falls through to the default colours. Read-only
      // edits ask here too, not only labels.
      if (brush) return reinterpret_cast<LRESULT>(brush);
      break;
    }
    case WM_DESTROY:
      Destroyed();
      return 0;
  }
  return DefWindowProcW(handle_, msg, wparam, lparam);
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* form = static_cast<TForm*>(create->lpCreateParams);
    // Stored before HandleMessage first runs, since its code works on handle_ rather than on a
    // passed window.
    form->handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no form is
  // attached yet.
  if (!form) return DefWindowProcW(hwnd, msg, wparam, lparam);
  // The last message a window gets. The link is cut in both directions, so nothing reaches the
  // form through a dead window and the handle reads as null.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->handle_ = nullptr;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  return form->HandleMessage(msg, wparam, lparam);
}
