// Owners for Win32 handles: each closes its handle once, on destruction or reset.
#pragma once

#include <windows.h>

#include <cstdio>
#include <utility>

// Generic owner; Traits gives the empty value and how to close.
template <typename Traits>
class TOwned {
 public:
  using Handle = typename Traits::Handle;
  TOwned() = default;
  explicit TOwned(Handle h) : h_(h) {}
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  TOwned(TOwned&& other) noexcept : h_(std::exchange(other.h_, Traits::empty())) {}
  TOwned& operator=(TOwned&& other) noexcept {
    reset(std::exchange(other.h_, Traits::empty()));
    return *this;
  }
  ~TOwned() { reset(); }

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::empty(); }
  // For the out parameter of an opening call; closes what was held.
  Handle* out() {
    reset();
    return &h_;
  }
  void reset(Handle h = Traits::empty()) {
    if (h_ != Traits::empty()) Traits::close(h_);
    h_ = h;
  }

 private:
  Handle h_ = Traits::empty();
};

struct TRegKeyTraits {
  using Handle = HKEY;
  static HKEY empty() { return nullptr; }
  static void close(HKEY h) { RegCloseKey(h); }
};
struct TKernelTraits {
  using Handle = HANDLE;
  static HANDLE empty() { return nullptr; }
  static void close(HANDLE h) { CloseHandle(h); }
};
struct TFileHandleTraits {  // CreateFileW's failure value is not null
  using Handle = HANDLE;
  static HANDLE empty() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { CloseHandle(h); }
};
template <typename H>
struct TGdiTraits {  // fonts, brushes, bitmaps
  using Handle = H;
  static H empty() { return nullptr; }
  static void close(H h) { DeleteObject(h); }
};
struct TMemoryDCTraits {
  using Handle = HDC;
  static HDC empty() { return nullptr; }
  static void close(HDC h) { DeleteDC(h); }
};
struct TIconTraits {
  using Handle = HICON;
  static HICON empty() { return nullptr; }
  static void close(HICON h) { DestroyIcon(h); }
};
struct TStdFileTraits {
  using Handle = FILE*;
  static FILE* empty() { return nullptr; }
  static void close(FILE* f) { std::fclose(f); }
};

using TRegKey = TOwned<TRegKeyTraits>;
using TKernelHandle = TOwned<TKernelTraits>;
using TFileHandle = TOwned<TFileHandleTraits>;
using TFont = TOwned<TGdiTraits<HFONT>>;
using TBrush = TOwned<TGdiTraits<HBRUSH>>;
using TBitmap = TOwned<TGdiTraits<HBITMAP>>;
using TMemoryDC = TOwned<TMemoryDCTraits>;
using TIconHandle = TOwned<TIconTraits>;
using TStdFile = TOwned<TStdFileTraits>;

// A window's device context from GetDC, released to that window.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~TWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The device context of a WM_PAINT, between BeginPaint and EndPaint.
class TPaintDC {
 public:
  explicit TPaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~TPaintDC() { EndPaint(window_, &paint_); }
  TPaintDC(const TPaintDC&) = delete;
  TPaintDC& operator=(const TPaintDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// An object selected into a device context, the previous one selected again on destruction.
class TSelection {
 public:
  TSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~TSelection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A COM interface pointer released on destruction.
template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  ~TComPtr() { reset(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void** out() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};
