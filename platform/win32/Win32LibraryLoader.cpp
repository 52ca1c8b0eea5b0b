#include "platform/win32/Win32LibraryLoader.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

class Win32LoadedLibrary : public LoadedLibrary {
 public:
  explicit Win32LoadedLibrary(HMODULE module) : module_(module) {}
  ~Win32LoadedLibrary() override { ::FreeLibrary(module_); }
  Win32LoadedLibrary(const Win32LoadedLibrary&) = delete;
  Win32LoadedLibrary& operator=(const Win32LoadedLibrary&) = delete;

  void* Symbol(const char* name) override {
    return reinterpret_cast<void*>(::GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> Win32LibraryLoader::Load(const std::string& name, std::string& errorText) {
  HMODULE module = ::LoadLibraryW(ToWide(name).c_str());
  if (module == nullptr) {
    const DWORD error = ::GetLastError();
    errorText = name + ": " + SystemErrorText(error) + " (error " + std::to_string(error) + ")";
    return nullptr;
  }
  errorText.clear();
  return std::make_unique<Win32LoadedLibrary>(module);
}

}  // namespace platform
