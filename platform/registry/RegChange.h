#pragma once
// One change of a value in the registry store: a REG_SZ text written (its key
// created when absent), or the value removed.
#include <optional>
#include <string>

namespace platform {

struct RegChange {
  std::string keyPath;              // below HKEY_LOCAL_MACHINE
  std::string name;                 // the value's name
  std::optional<std::string> text;  // empty: the value is removed
};

}  // namespace platform
