#pragma once
// Libraries loaded at run time (the USB channel library, resource libraries).
#include <memory>
#include <string>

namespace platform {

class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;  // unloads the library
  // The address of an exported symbol, or null.
  virtual void* Symbol(const char* name) = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Loads by name with the normal library search (beside the program first).
  // Null on failure, with the reason in errorText.
  virtual std::unique_ptr<LoadedLibrary> Load(const std::string& name, std::string& errorText) = 0;
};

}  // namespace platform
