// Test probe for the launcher's windows under Wine: waits for a window, prints what its controls
// show, presses buttons. Usage: probe splash|main|close|error TIMEOUT_MS
#include <windows.h>

#include <string>

#include "control_ids.h"

namespace {

// Writes UTF-8 bytes straight to the handle, past the C run time, so a line feed is not turned
// into a carriage return and line feed.
void Print(const std::wstring& text) {
  std::string out;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
            nullptr);
}

// Line breaks shown as \n and \r, so that each field stays on one line.
std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\r') {
      out += L"\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!window || !SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000,
                                      &length)) {
    return L"<none>";
  }
  // One more character for the terminator, which WM_GETTEXT writes but leaves out of its returned
  // count.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 2000, &got);
  text.resize(got);
  return text;
}

HWND WaitForVisible(const wchar_t* windowClass, DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindWindowW(windowClass, nullptr);
    if (window && IsWindowVisible(window)) return window;
    // The unsigned difference stays right when the tick counter wraps. The window is looked for
    // before this check, so a timeout of 0 still gets one try.
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(100);
  }
}

void PrintControl(HWND form, const wchar_t* name, int id) {
  Print(std::wstring(name) + L"=" + Escaped(TextOf(GetDlgItem(form, id))) + L"\n");
}

}  // namespace

// Returns 0 when the command was carried out, 1 when its window or button was not found and 2 for
// a wrong command line.
int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring command = argv[1];
  const DWORD timeout = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 10000;

  if (command == L"splash") {
    HWND splash = WaitForVisible(TX_CLASS_SPLASH, timeout);
    if (!splash) return 1;
    PrintControl(splash, L"LbVer", idLbVer);
    return 0;
  }
  if (command == L"main") {
    HWND form = WaitForVisible(TX_CLASS_MAIN, timeout);
    if (!form) return 1;
    Print(L"caption=" + TextOf(form) + L"\n");
    PrintControl(form, L"LbDirTX", idLbDirTX);
    PrintControl(form, L"EdDirTX", idEdDirTX);
    PrintControl(form, L"EdDirJRE", idEdDirJRE);
    PrintControl(form, L"EdVerJRE", idEdVerJRE);
    PrintControl(form, L"BtClose", idBtClose);
    // Finds a hidden splash as well, so "no" means that its window is destroyed or was never
    // created.
    Print(std::wstring(L"splash=") + (FindWindowW(TX_CLASS_SPLASH, nullptr) ? L"yes" : L"no") +
          L"\n");
    return 0;
  }
  if (command == L"close") {
    // Does not wait and ignores the timeout: the main window must already be open.
    HWND form = FindWindowW(TX_CLASS_MAIN, nullptr);
    HWND button = form ? GetDlgItem(form, idBtClose) : nullptr;
    if (!button) return 1;
    // Posted rather than sent, so the probe does not wait while the click closes the window.
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == L"error") {
    // The error box: a dialog of the standard class; its text is the static with id 0xFFFF.
    HWND box = WaitForVisible(L"#32770", timeout);
    if (!box) return 1;
    Print(L"title=" + TextOf(box) + L"\n");
    Print(L"text=" + Escaped(TextOf(GetDlgItem(box, 0xFFFF))) + L"\n");
    // The same command as a press of OK. It comes last because the box takes its text with it.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  return 2;
}
