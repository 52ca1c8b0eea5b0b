#pragma once
// Libraries loaded at run time with the system's loader. A bare file name is
// looked for in the program's folder, then in the system folder, never in
// the current folder or on PATH, where anyone could have put a library of
// that name; a name with a folder in it is that file.
#include "platform/library/LibraryLoader.h"

namespace platform {

class Win32LibraryLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& name, std::string& errorText) override;
};

}  // namespace platform
