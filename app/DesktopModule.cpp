#include "app/DesktopModule.h"

#include <utility>

std::unique_ptr<DesktopModule> DesktopModule::Load(platform::LibraryLoader& loader, const std::string& path,
                                                   const std::string& programName,
                                                   platform::SystemMessageLoop& loop, std::string& errorText) {
  std::unique_ptr<platform::LoadedLibrary> library = loader.Load(path, errorText);
  if (!library) return nullptr;
  const auto make = reinterpret_cast<platform::MakeDesktopFrontEnd>(library->Symbol(platform::kDesktopModuleEntry));
  if (make == nullptr) {
    errorText = path + " has no " + platform::kDesktopModuleEntry;
    return nullptr;
  }
  std::unique_ptr<platform::DesktopFrontEnd> frontEnd(make(programName.c_str(), &loop));
  if (!frontEnd) {
    errorText = "the desktop user interface could not be started";
    return nullptr;
  }
  return std::unique_ptr<DesktopModule>(new DesktopModule(std::move(library), std::move(frontEnd)));
}

DesktopModule::DesktopModule(std::unique_ptr<platform::LoadedLibrary> library,
                             std::unique_ptr<platform::DesktopFrontEnd> frontEnd)
    : library_(std::move(library)), frontEnd_(std::move(frontEnd)) {}

DesktopModule::~DesktopModule() { frontEnd_.reset(); }

std::string DesktopModulePath(const std::string& executablePath) {
  const std::size_t slash = executablePath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : executablePath.substr(0, slash);
  return folder + "/" + platform::kDesktopModuleFile;
}
