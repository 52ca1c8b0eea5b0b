#pragma once
// The machine-wide registry of the program in the system's registry: key
// paths below HKEY_LOCAL_MACHINE, as the ".reg" store on Linux names them.
// Every call opens the key it needs and closes it again, so changes by other
// processes are seen at once; the registry itself keeps concurrent writers
// apart. Subkeys are enumerated in the registry's own order.
#include <windows.h>

#include <string>

#include "platform/registry/Registry.h"

namespace platform {

class Win32Registry : public Registry {
 public:
  // HKEY_LOCAL_MACHINE.
  Win32Registry();
  // Key paths below base (a key path below root); tests use a key of their own.
  Win32Registry(HKEY root, std::string base);

  RegStatus CreateKey(std::string_view path, bool* created) override;
  RegStatus OpenKey(std::string_view path) override;
  RegStatus QueryValue(std::string_view path, std::string_view name, RegValue& value) override;
  RegStatus SetString(std::string_view path, std::string_view name, std::string_view text) override;
  RegStatus EnumSubkeys(std::string_view path, std::vector<std::string>& names) override;
  std::string LastProblem() const override;

 private:
  class Key;
  std::wstring FullPath(std::string_view path) const;
  // The key as the log names it: "HKEY_LOCAL_MACHINE\\..."
  std::string KeyText(std::string_view path) const;
  // Ok for ERROR_SUCCESS; otherwise the status of the code, with the sentence
  // for LastProblem().
  RegStatus Done(LONG code, std::string_view what, std::string_view path);

  HKEY root_;
  std::string base_;
  std::string rootText_;
  std::string problem_;
};

}  // namespace platform
