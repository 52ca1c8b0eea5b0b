#include "platform/library/DlopenLibraryLoader.h"

#include <dlfcn.h>

#include "platform/system/InputFile.h"

namespace platform {
namespace {

std::string LastLoaderError(const char* fallback) {
  // dlerror clears the error as it reports it, so it is called once and its text copied.
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : std::string(fallback);
}

class DlopenLibrary : public LoadedLibrary {
 public:
  explicit DlopenLibrary(void* handle) : handle_(handle) {}
  ~DlopenLibrary() override { dlclose(handle_); }
  DlopenLibrary(const DlopenLibrary&) = delete;
  DlopenLibrary& operator=(const DlopenLibrary&) = delete;

  void* Symbol(const char* name) override {
    if (name == nullptr) return nullptr;
    return dlsym(handle_, name);
  }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> DlopenLibraryLoader::Load(const std::string& name, std::string& errorText) {
  errorText.clear();
  if (name.empty() || name.find('\0') != std::string::npos) {
    errorText = "invalid library name";
    return nullptr;
  }
  if (name.find('/') != std::string::npos) {
    // The loader's own open would wait for a writer at a FIFO: what stands
    // at the name is looked at first, without waiting.
    const InputFile file(name);
    if (!file.IsRegular()) {
      errorText = name + ": " + DescribeInputFile(file);
      return nullptr;
    }
  }
  dlerror();  // forget an earlier failure
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    errorText = LastLoaderError("cannot load library");
    return nullptr;
  }
  return std::make_unique<DlopenLibrary>(handle);
}

}  // namespace platform
