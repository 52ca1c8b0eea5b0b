/*
 * Loads a library by name through LoadLibraryExW and wraps the module in an object that hands out
 * symbol addresses and releases the module when destroyed. Load narrows the system's search
 * according to whether the name holds a slash or backslash, and reports failure as a null pointer
 * with a text. An address from Symbol can dangle once its library object is gone.
 */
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
  const bool bareName = name.find_first_of("\\/") == std::string::npos;
  std::wstring file = ToWide(name);
  DWORD search = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  if (!bareName) {
    // A path, also a relative one, names that file; the libraries it needs
    // are found beside it.
    const DWORD length = ::GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    const DWORD written = length == 0 ? 0 : ::GetFullPathNameW(file.c_str(), length, full.data(), nullptr);
    // The first call counts the closing NUL, the second does not: "C:\a.dll" gives 9, then 8. On
    // failure the name stays as given.
    if (written > 0 && written < length) {
      full.resize(written);
      file = full;
    }
    // This flag requires an absolute path, hence the expansion above.
    search |= LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR;
  }
  HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, search);
  if (module == nullptr) {
    const DWORD error = ::GetLastError();
    errorText = name + ": " + SystemErrorText(error) + " (error " + std::to_string(error) + ")";
    return nullptr;
  }
  errorText.clear();
  return std::make_unique<Win32LoadedLibrary>(module);
}

}  // namespace platform
