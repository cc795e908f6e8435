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
struct TGdiTraits {
  using Handle = HGDIOBJ;
  static HGDIOBJ empty() { return nullptr; }
  static void close(HGDIOBJ h) { DeleteObject(h); }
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
using TGdiObject = TOwned<TGdiTraits>;
using TIconHandle = TOwned<TIconTraits>;
using TStdFile = TOwned<TStdFileTraits>;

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
