#pragma once
// The string tables of the Windows program and of its resource libraries
// (Downloader_<acronym>.dll), read with LoadStringW. A library is loaded as
// data only, so nothing of it runs, and while its table lives it is the
// module the dialogs' templates and pictures come from, as a framework's
// resource handle is. The object outlives the tables it opens.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/library/StringResources.h"

namespace platform {

class Win32StringResources : public StringResources {
 public:
  std::unique_ptr<StringTable> Program() override;
  std::unique_ptr<StringTable> OpenLibrary(const std::string& path, std::string& problem) override;

  // Where dialog templates, the icon and the banner come from: the library
  // whose table was opened last and still lives, else the program.
  HMODULE ResourceModule() const;

 private:
  class Table;
  std::vector<HMODULE> open_;  // the libraries whose tables live, in the order they were opened
};

}  // namespace platform
