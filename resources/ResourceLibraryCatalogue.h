#pragma once
// The texts of a loaded resource library. A number the library lacks gives
// an empty text: a library replaces the program's own catalogue as a whole.
#include <map>
#include <memory>
#include <string>

#include "app/TextSource.h"
#include "platform/library/LibraryLoader.h"
#include "resources/ResourceLibraryAbi.h"

class ResourceLibraryCatalogue : public TextSource {
 public:
  // The library's table when it is one this program can use; else null and
  // the reason in `problem`.
  static std::unique_ptr<ResourceLibraryCatalogue> Open(std::shared_ptr<platform::LoadedLibrary> library,
                                                        std::string& problem);

  std::string Text(int number) const override;
  // The console's texts of the library, by key.
  std::map<std::string, std::string> ConsoleTexts() const;
  const DownloaderResources& Table() const { return *table_; }

 private:
  ResourceLibraryCatalogue(std::shared_ptr<platform::LoadedLibrary> library, const DownloaderResources* table)
      : library_(std::move(library)), table_(table) {}

  std::shared_ptr<platform::LoadedLibrary> library_;  // the table lives in it
  const DownloaderResources* table_;
};
