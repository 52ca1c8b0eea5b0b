#pragma once
// The desktop module loaded beside the program, and the front end it made.
#include <memory>
#include <string>

#include "platform/library/LibraryLoader.h"
#include "platform/ui/DesktopFrontEnd.h"

class DesktopModule {
 public:
  // Loads the module at `path` and makes the front end on `loop`. Null when
  // the module is missing, is no module of this program or cannot start the
  // toolkit, with the reason in errorText.
  static std::unique_ptr<DesktopModule> Load(platform::LibraryLoader& loader, const std::string& path,
                                             const std::string& programName, platform::SystemMessageLoop& loop,
                                             std::string& errorText);

  DesktopModule(const DesktopModule&) = delete;
  DesktopModule& operator=(const DesktopModule&) = delete;
  // The front end goes first, then the module.
  ~DesktopModule();

  platform::DesktopFrontEnd& FrontEnd() { return *frontEnd_; }

 private:
  DesktopModule(std::unique_ptr<platform::LoadedLibrary> library,
                std::unique_ptr<platform::DesktopFrontEnd> frontEnd);

  std::unique_ptr<platform::LoadedLibrary> library_;
  std::unique_ptr<platform::DesktopFrontEnd> frontEnd_;
};

// The desktop module's full path: beside the program's executable.
std::string DesktopModulePath(const std::string& executablePath);
