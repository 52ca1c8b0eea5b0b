#pragma once
// Libraries loaded at run time with dlopen: the normal search of the dynamic
// loader (the program's RUNPATH, LD_LIBRARY_PATH, the system folders), or the
// file itself when the name holds a slash.
#include "platform/library/LibraryLoader.h"

namespace platform {

class DlopenLibraryLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& name, std::string& errorText) override;
};

}  // namespace platform
