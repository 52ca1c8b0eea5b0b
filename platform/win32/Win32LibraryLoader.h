#pragma once
// Libraries loaded at run time with LoadLibraryW: the system's search, which
// looks in the program's folder first, or the file itself when the name is a
// path.
#include "platform/library/LibraryLoader.h"

namespace platform {

class Win32LibraryLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& name, std::string& errorText) override;
};

}  // namespace platform
