#pragma once
// Holders for what COM hands out: an interface pointer released with its
// holder, a BSTR and a VARIANT freed with theirs, and the calling thread's
// apartment entered for the holder's lifetime.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() { Reset(); }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;

  void Reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }
  // For a call that hands out a new reference.
  Interface** Out() {
    Reset();
    return &pointer_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  void Swap(ComPointer& other) {
    Interface* const mine = pointer_;
    pointer_ = other.pointer_;
    other.pointer_ = mine;
  }
  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text)
      : bstr_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { ::SysFreeString(bstr_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR* Out() {
    ::SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
  }
  BSTR Get() const { return bstr_; }
  std::wstring_view View() const { return std::wstring_view(bstr_, ::SysStringLen(bstr_)); }

 private:
  BSTR bstr_ = nullptr;
};

class Variant {
 public:
  Variant() { ::VariantInit(&variant_); }
  ~Variant() { ::VariantClear(&variant_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  static void Bool(Variant& v, bool value) {
    ::VariantClear(&v.variant_);
    v.variant_.vt = VT_BOOL;
    v.variant_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  static void Int(Variant& v, long value) {
    ::VariantClear(&v.variant_);
    v.variant_.vt = VT_I4;
    v.variant_.lVal = value;
  }

  VARIANT* Out() {
    ::VariantClear(&variant_);
    return &variant_;
  }
  const VARIANT& Get() const { return variant_; }
  // The value as text; empty when it is none.
  std::wstring_view Text() const {
    if (variant_.vt != VT_BSTR || variant_.bstrVal == nullptr) return {};
    return std::wstring_view(variant_.bstrVal, ::SysStringLen(variant_.bstrVal));
  }

 private:
  VARIANT variant_;
};

// The calling thread in a single-threaded apartment while the holder lives;
// a thread already in the multithreaded one stays there, which the objects
// used here allow too.
class ComApartment {
 public:
  ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace platform
