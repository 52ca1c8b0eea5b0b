/*
 * Reads and writes registry values below one root key and an optional base path. Each operation
 * opens the key afresh with just the access it asks for, and a local Key object closes it on every
 * way out. The system's result code goes through Done, which turns it into a status and also sets
 * or clears the text that LastProblem returns, so that text belongs to the latest operation.
 * Output values and lists are replaced only when the reading succeeded.
 */
#include "platform/win32/Win32Registry.h"

#include <algorithm>
#include <utility>

#include "platform/win32/WideText.h"

namespace platform {

// An open registry key, closed with the object.
class Win32Registry::Key {
 public:
  Key() = default;
  ~Key() {
    if (handle_ != nullptr) ::RegCloseKey(handle_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // For one opening call per object: a second would overwrite the first handle, which would then
  // not be closed.
  HKEY* Out() { return &handle_; }
  HKEY Get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

namespace {

RegType TypeOf(DWORD type) {
  switch (type) {
    case REG_SZ: return RegType::Sz;
    case REG_EXPAND_SZ: return RegType::ExpandSz;
    case REG_BINARY: return RegType::Binary;
    case REG_DWORD: return RegType::Dword;
    case REG_MULTI_SZ: return RegType::MultiSz;
    // A type not listed here, such as REG_QWORD, becomes None; QueryValue still delivers its bytes
    // and reports Ok.
    default: return RegType::None;
  }
}

// Texts in the registry need not end with their NUL; the program's values
// always carry it, as the registry's own string reads add it.
void TerminateText(RegValue& value) {
  if (value.type != RegType::Sz && value.type != RegType::ExpandSz && value.type != RegType::MultiSz) return;
  // An odd length is padded to whole UTF-16 units first. The bytes 41 00 00 become 41 00 00 00 and
  // already end in a NUL; 41 00 gets two more zero bytes; empty data becomes a lone NUL.
  if (value.data.size() % 2 != 0) value.data.push_back(0);
  const std::size_t size = value.data.size();
  if (size < 2 || value.data[size - 1] != 0 || value.data[size - 2] != 0) value.data.insert(value.data.end(), {0, 0});
}

std::string RootName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (root == HKEY_USERS) return "HKEY_USERS";
  return "the registry";
}

}  // namespace

Win32Registry::Win32Registry() : Win32Registry(HKEY_LOCAL_MACHINE, {}) {}

// The parameter has been moved from by the time rootText_ is built, so that text reads the member;
// base_ must therefore stay declared before rootText_ in the class.
Win32Registry::Win32Registry(HKEY root, std::string base)
    : root_(root), base_(std::move(base)), rootText_(RootName(root) + (base_.empty() ? "" : "\\" + base_)) {}

std::string Win32Registry::KeyText(std::string_view path) const { return rootText_ + "\\" + std::string(path); }

std::wstring Win32Registry::FullPath(std::string_view path) const {
  // No separator is added beside an empty part, so an empty path means the base key itself, or the
  // root when there is no base.
  if (base_.empty()) return ToWide(path);
  if (path.empty()) return ToWide(base_);
  return ToWide(base_ + "\\" + std::string(path));
}

// The registry functions return their error code directly, so it is passed in here rather than
// fetched with GetLastError. The problem text keeps the exact code even where several codes share
// one status.
RegStatus Win32Registry::Done(LONG code, std::string_view what, std::string_view path) {
  if (code == ERROR_SUCCESS) {
    problem_.clear();
    return RegStatus::Ok;
  }
  problem_ = std::string(what) + " " + KeyText(path) + ": " + SystemErrorText(static_cast<unsigned long>(code)) +
             " (error " + std::to_string(code) + ")";
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return RegStatus::NotFound;
    case ERROR_ACCESS_DENIED: return RegStatus::AccessDenied;
    default: return RegStatus::Failed;
  }
}

RegStatus Win32Registry::CreateKey(std::string_view path, bool* created) {
  Key key;
  DWORD disposition = 0;
  // Read access is all an existing key needs, so it opens for every user;
  // only a missing key asks for the right to create it.
  const LONG code = ::RegCreateKeyExW(root_, FullPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                                      nullptr, key.Out(), &disposition);
  // Set on failure too, to false, so the caller never reads an old value.
  if (created != nullptr) *created = code == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return Done(code, "cannot create the registry key", path);
}

RegStatus Win32Registry::OpenKey(std::string_view path) {
  Key key;
  // The handle is closed on return; the call only tells whether the key exists and can be read.
  return Done(::RegOpenKeyExW(root_, FullPath(path).c_str(), 0, KEY_READ, key.Out()), "cannot open the registry key",
              path);
}

RegStatus Win32Registry::QueryValue(std::string_view path, std::string_view name, RegValue& value) {
  Key key;
  LONG code = ::RegOpenKeyExW(root_, FullPath(path).c_str(), 0, KEY_QUERY_VALUE, key.Out());
  if (code != ERROR_SUCCESS) return Done(code, "cannot open the registry key", path);
  const std::wstring wideName = ToWide(name);
  std::vector<uint8_t> data;
  DWORD type = REG_NONE;
  DWORD size = 0;
  // The value may grow between the two calls: ask again, a few times, until
  // it fits.
  code = ::RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size);
  // A read into too small a buffer returns ERROR_MORE_DATA and puts the needed size in size. If 10
  // bytes were counted and the value has grown to 14, the first pass fails, the second resizes to
  // 14 and fits. After eight passes the error is reported.
  for (int attempt = 0; attempt < 8 && (code == ERROR_SUCCESS || code == ERROR_MORE_DATA); ++attempt) {
    data.resize(size);
    code = ::RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, data.data(), &size);
    if (code == ERROR_SUCCESS) break;
  }
  if (code != ERROR_SUCCESS) {
    return Done(code, "cannot read the registry value \"" + std::string(name) + "\" of", path);
  }
  // The value may have shrunk since it was measured; this drops the unused tail.
  data.resize(size);
  value.type = TypeOf(type);
  value.data = std::move(data);
  TerminateText(value);
  return Done(ERROR_SUCCESS, {}, path);
}

RegStatus Win32Registry::SetString(std::string_view path, std::string_view name, std::string_view text) {
  Key key;
  LONG code = ::RegOpenKeyExW(root_, FullPath(path).c_str(), 0, KEY_SET_VALUE, key.Out());
  if (code != ERROR_SUCCESS) return Done(code, "cannot open the registry key for writing", path);
  const std::wstring wide = ToWide(text);
  // The size is in bytes and includes the closing NUL: "ab" gives (2 + 1) * 2 = 6.
  const auto bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
  code = ::RegSetValueExW(key.Get(), ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          bytes);
  return Done(code, "cannot write the registry value \"" + std::string(name) + "\" of", path);
}

RegStatus Win32Registry::EnumSubkeys(std::string_view path, std::vector<std::string>& names) {
  Key key;
  LONG code = ::RegOpenKeyExW(root_, FullPath(path).c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE,
                              key.Out());
  if (code != ERROR_SUCCESS) return Done(code, "cannot open the registry key", path);
  DWORD longest = 0;
  code = ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
  if (code != ERROR_SUCCESS) return Done(code, "cannot read the registry key", path);
  // A key name has at most 255 characters; a key made meanwhile may be longer
  // than the longest one counted, so the buffer has room for any.
  std::wstring buffer(std::max<DWORD>(longest, 255) + 1, L'\0');
  std::vector<std::string> found;
  for (DWORD index = 0;; ++index) {
    // Reset on each pass, because the call takes the buffer's size here, NUL included, and
    // replaces it with the length of the name without its NUL.
    auto length = static_cast<DWORD>(buffer.size());
    code = ::RegEnumKeyExW(key.Get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (code == ERROR_NO_MORE_ITEMS) break;
    if (code != ERROR_SUCCESS) return Done(code, "cannot list the subkeys of the registry key", path);
    found.push_back(FromWide(std::wstring_view(buffer.data(), length)));
  }
  // An error partway returns earlier, so the caller never gets a partial list.
  names = std::move(found);
  return Done(ERROR_SUCCESS, {}, path);
}

std::string Win32Registry::LastProblem() const { return problem_; }

}  // namespace platform
