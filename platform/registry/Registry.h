#pragma once
// The machine-wide registry of the program (HKEY_LOCAL_MACHINE). On Linux it
// is a file in the ".reg" text format (FileRegistry); key paths, value names
// and value types are those of the classic registry.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegType : uint32_t {
  None = 0,
  Sz = 1,        // REG_SZ
  ExpandSz = 2,  // REG_EXPAND_SZ
  Binary = 3,    // REG_BINARY
  Dword = 4,     // REG_DWORD
  MultiSz = 7,   // REG_MULTI_SZ
};

enum class RegStatus {
  Ok,
  NotFound,         // no such key or value
  AccessDenied,     // the store may not be written (or read) by this user
  StoreUnreadable,  // the store exists but does not parse; it is left untouched
  Failed,           // any other failure (I/O)
};

struct RegValue {
  RegType type = RegType::None;
  // The value's bytes as the classic registry holds them: text as UTF-16LE
  // with its terminating NUL, a DWORD as four bytes, least significant first.
  std::vector<uint8_t> data;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Key paths are below HKEY_LOCAL_MACHINE, separated by backslashes, and
  // compared without regard to case, as are value names.

  // Opens the key, creating it (and its missing parents) when absent. An
  // existing key opens even when the store may not be written.
  virtual RegStatus CreateKey(std::string_view path, bool* created) = 0;
  // Ok when the key exists.
  virtual RegStatus OpenKey(std::string_view path) = 0;
  virtual RegStatus QueryValue(std::string_view path, std::string_view name, RegValue& value) = 0;
  // Writes a REG_SZ value (the key must exist). The write is atomic and
  // locked against other processes.
  virtual RegStatus SetString(std::string_view path, std::string_view name, std::string_view text) = 0;
  // The names of the key's direct subkeys, in the store's order.
  virtual RegStatus EnumSubkeys(std::string_view path, std::vector<std::string>& names) = 0;

  // A sentence that says why the last operation failed (for the log).
  virtual std::string LastProblem() const = 0;

  // False when the store of the values does not exist at all yet (no
  // printer was ever recorded on this machine).
  virtual bool StoreExists() { return true; }
  // Where the store is (its file), for messages; empty when it has no name.
  virtual std::string StoreLocation() const { return {}; }
};

}  // namespace platform
