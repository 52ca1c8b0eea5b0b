#pragma once
// One opened key of the machine-wide registry, with text reading and writing.
#include <string>

#include "discovery/CVOString.h"
#include "platform/registry/Registry.h"

class CDebug;

class CVORegistry {
 public:
  // Opens the key below HKEY_LOCAL_MACHINE; with create set, the key is
  // created when absent. A failure is logged; reads then fail.
  CVORegistry(platform::Registry& registry, CDebug* log, std::string subkey, bool create);
  virtual ~CVORegistry() = default;

  // The REG_SZ value's text. A value of another type gives the default (or
  // empty); a missing value gives the default, which is then written.
  CVOString ReadString(const std::string& valueName, const char* defaultText = nullptr);
  bool WriteString(const std::string& valueName, const char* text);

  bool IsOpen() const { return open_; }
  bool Created() const { return created_; }
  void SetDisplayName(std::string name) { displayName_ = CVOString(std::move(name)); }

 private:
  platform::Registry& registry_;
  CDebug* log_;
  std::string subkey_;
  bool open_ = false;
  bool created_ = false;  // the creation disposition
  CVOString displayName_;
};
