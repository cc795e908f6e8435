// A small form layer on plain Win32 for the launcher's two windows: the application object with
// its message loop, forms, labels, read-only edits, a button, images, panels, a timer and the
// taskbar progress. Labels, edits and the button are child windows; images and panels are drawn
// by their form.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "win_handles.h"

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

constexpr COLORREF clBlack = RGB(0, 0, 0);
constexpr COLORREF clWhite = RGB(255, 255, 255);
COLORREF clBtnFace();

class TForm;

// The process's application object: a hidden owner window that carries the taskbar button
// until the main form takes it over, and the message loop. The forms are given it at creation.
class TApplication {
 public:
  // iconId: the icon resource of every window of the program.
  TApplication(HINSTANCE instance, const std::wstring& title, int iconId);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Common controls, COM for the taskbar, the random seed and the application window.
  void Initialize();
  HINSTANCE Instance() const { return instance_; }
  int IconId() const { return iconId_; }
  HWND Handle() const { return handle_; }
  const std::wstring& Title() const { return title_; }

  // With it set, the main form has its own taskbar button and the application window none.
  void SetMainFormOnTaskBar(bool onTaskBar);
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  // The window whose taskbar button shows our progress.
  HWND TaskbarWindow() const;

  TForm* MainForm = nullptr;
  bool ShowMainForm = true;

  // Handles every pending message and returns; a WM_QUIT among them ends Run before it starts.
  void ProcessMessages();
  // Shows the main form if ShowMainForm, then runs the message loop until WM_QUIT.
  void Run();
  // The standard error box.
  void ShowException(const std::wstring& message);

 private:
  void Dispatch(MSG& msg);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance_;
  std::wstring title_;
  int iconId_;
  HWND handle_ = nullptr;
  bool mainFormOnTaskBar_ = false;
  bool terminated_ = false;
  bool comReady_ = false;
};

// A font of a face and a height in pixels.
TFont CreatePixelFont(const wchar_t* face, int pixels);

// A child window control. Its window is destroyed with its form's.
class TWinControl {
 public:
  HWND Handle() const { return handle_; }
  int Id() const { return id_; }
  void SetText(const std::wstring& text);
  std::wstring Text() const;
  RECT Bounds() const;
  void SetBounds(int left, int top, int width, int height);
  unsigned Anchors = akLeft | akTop;

 protected:
  void CreateControl(TForm& form, const wchar_t* windowClass, int id, RECT bounds, DWORD style,
                     DWORD exStyle, const std::wstring& text, HFONT font);

 private:
  friend class TForm;
  HWND handle_ = nullptr;
  int id_ = 0;
  RECT design_{};  // bounds at creation, for the anchors
};

class TLabel : public TWinControl {
 public:
  // An auto-sized label placed at its design bounds; rightJustify keeps its right edge when
  // the text changes.
  void Create(TForm& form, int id, RECT design, const std::wstring& text, HFONT font,
              bool rightJustify = false);
  // A label of fixed size whose text wraps at word boundaries.
  void CreateWrapped(TForm& form, int id, RECT bounds, const std::wstring& text, HFONT font);
  // New text; an auto-sized label takes the size of it.
  void SetCaption(const std::wstring& text);

 private:
  HFONT font_ = nullptr;
  bool autoSize_ = false;
  bool rightJustify_ = false;
};

class TEdit : public TWinControl {
 public:
  void CreateReadOnly(TForm& form, int id, RECT bounds, HFONT font, unsigned anchors);
};

class TButton : public TWinControl {
 public:
  void Create(TForm& form, int id, RECT bounds, const std::wstring& text, HFONT font,
              unsigned anchors);
};

// A picture drawn by its form: a bitmap or an icon.
class TImage {
 public:
  RECT Bounds{};
  void SetBitmap(HBITMAP bitmap);  // takes ownership; the image takes the bitmap's size
  void SetIcon(HICON icon);        // takes ownership
  HBITMAP Bitmap() const { return bitmap_.get(); }  // null if none
  void Paint(HDC dc) const;

 private:
  TBitmap bitmap_;
  TIconHandle icon_;
};

// A plain rectangle drawn by its form: the splash's progress frame and bar.
class TPanel {
 public:
  int Left = 0, Top = 0, Width = 0, Height = 0;
  COLORREF Color = RGB(240, 240, 240);
  bool Visible = true;
  bool FlatBevel = false;         // a one-pixel frame
  bool ParentBackground = false;  // nothing drawn inside: the form shows through
  RECT Rect() const { return RECT{Left, Top, Left + Width, Top + Height}; }
  void Paint(HDC dc) const;
};

// WM_TIMER events of a form, while enabled.
class TTimer {
 public:
  void Attach(HWND owner, UINT_PTR id, UINT interval);
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  UINT_PTR Id() const { return id_; }

 private:
  HWND owner_ = nullptr;
  UINT_PTR id_ = 0;
  UINT interval_ = 0;
  bool enabled_ = false;
};

// The progress shown on the application's taskbar button (silently absent without a taskbar).
class TTaskbar {
 public:
  explicit TTaskbar(const TApplication& app) : app_(app) {}
  int ProgressMaxValue = 100;
  void SetProgressState(TBPFLAG state);
  void SetProgressValue(int value);
  int ProgressValue() const { return value_; }

 private:
  bool Ready();
  const TApplication& app_;
  TComPtr<ITaskbarList3> list_;
  bool tried_ = false;
  TBPFLAG state_ = TBPF_NOPROGRESS;
  int value_ = 0;
};

// A top-level window of the application. Its window procedure hands each message to
// HandleMessage of the form given at creation.
class TForm {
 public:
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }
  bool Visible() const;
  void Show();
  void Hide();
  // Destroys the window, as the close box does.
  void Close();

 protected:
  explicit TForm(TApplication& app) : app_(app) {}
  TApplication& App() const { return app_; }
  // Creates the hidden window, centred on the screen, with a client area of the given size.
  bool CreateHandle(const wchar_t* className, const std::wstring& caption, int clientWidth,
                    int clientHeight, DWORD style, DWORD exStyle, HWND owner, COLORREF color);
  void AddControl(TWinControl& control) { controls_.push_back(&control); }
  // Destroys the window while the derived form's fonts and brushes still exist; for destructors.
  void DestroyHandle();

  virtual LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  virtual void Paint(HDC) {}
  virtual void Command(int /*id*/, int /*code*/) {}
  virtual void TimerEvent(UINT_PTR /*id*/) {}
  virtual void Shown() {}
  virtual void Destroyed() {}
  // Colours of a static or read-only child; null for the system's.
  virtual HBRUSH CtlColorStatic(HDC, HWND) { return nullptr; }

 private:
  void ApplyAnchors(int clientWidth, int clientHeight);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  TApplication& app_;
  HWND handle_ = nullptr;
  TBrush background_;
  SIZE design_{};
  std::vector<TWinControl*> controls_;
};
