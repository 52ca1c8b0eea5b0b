// The resource library of the user's language: found beside the program,
// loaded at start-up, the source of every text and dialog layout until
// shut-down.
#include <filesystem>

#include "app/AppLanguage.h"
#include "app/CDownloaderApp.h"
#include "platform/library/LibraryFiles.h"
#include "platform/system/FilePath.h"
#include "resources/ResourceLibraryCatalogue.h"
#include "resources/StringTableCatalogue.h"

namespace {

// A library that exports its table (the Linux build's): its texts, and the
// layout of its dialogs handed to the user interface.
std::unique_ptr<TextSource> OpenExportedTable(const platform::Platform& platform, const std::string& path,
                                              std::shared_ptr<platform::LoadedLibrary>& library, std::string& problem) {
  if (platform.libraries) library = platform.libraries->Load(path, problem);
  std::unique_ptr<ResourceLibraryCatalogue> catalogue;
  if (library) catalogue = ResourceLibraryCatalogue::Open(library, problem);
  if (!catalogue) {
    library.reset();
    return nullptr;
  }
  const DownloaderResources& table = catalogue->Table();
  platform::ResourceLayout layout;
  layout.font = table.dialogFont != nullptr ? table.dialogFont : "";
  layout.widthPercent = table.dialogWidthPercent >= 50 && table.dialogWidthPercent <= 300 ? table.dialogWidthPercent : 100;
  layout.rightToLeft = table.rightToLeft != 0;
  layout.language = table.language != nullptr ? table.language : "";
  layout.consoleTexts = catalogue->ConsoleTexts();
  if (platform.ui) platform.ui->SetResourceLayout(layout);
  return catalogue;
}

// A library whose string table the system keeps (the Windows build's): its
// dialog templates come with it, laid out for its language.
std::unique_ptr<TextSource> OpenStringTable(platform::StringResources& strings, const std::string& path,
                                            std::string& problem) {
  std::unique_ptr<platform::StringTable> table = strings.OpenLibrary(path, problem);
  if (!table) return nullptr;
  return std::make_unique<StringTableCatalogue>(std::move(table));
}

}  // namespace

void CDownloaderApp::LoadResourceLibrary() {
  AppLanguage language(*this);
  const std::string acronym = language.getFourLetterLanguageAcronym();
  log_->Write("Downloader - Four letter language acronym [%s]", acronym);

  const std::string name = settings_.resourceDll.empty()
                               ? "Downloader_" + acronym + std::string(platform::kLibraryFileSuffix)
                               : settings_.resourceDll;
  const std::string fullPath = GetFullFilePath(name);
  std::error_code error;
  if (fullPath.empty() || !std::filesystem::is_regular_file(platform::FilePath(fullPath), error)) {
    log_->Write("Downloader - Resource Dll could not be found: [%s]. Defaulting to English.", name);
    return;
  }
  // By its full path: the file just found beside the program, never one
  // of the same name elsewhere on the library path.
  std::string problem;
  std::shared_ptr<platform::LoadedLibrary> library;
  std::unique_ptr<TextSource> catalogue = platform_.strings ? OpenStringTable(*platform_.strings, fullPath, problem)
                                                            : OpenExportedTable(platform_, fullPath, library, problem);
  if (!catalogue) {
    log_->Write("Downloader - Resource Dll could not be loaded: [%s]. Defaulting to English.", name);
    log_->Write("Downloader - Resource Dll [%s]: %s", name, problem);
    return;
  }
  resourceLibrary_ = std::move(library);
  SetTextSource(std::move(catalogue), name);
  log_->Write("Downloader - Resource Dll loaded: [%s].", name);
}

void CDownloaderApp::ReleaseResourceLibrary() {
  // The texts live in the library: back to the program's own before it goes.
  SetTextSource(ProgramCatalogue(platform_), "");
  resourceLibrary_.reset();
}
