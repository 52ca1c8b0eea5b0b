#pragma once
// String tables kept by the system with a module, as the Windows program
// keeps its catalogue: the program's own table and those of its resource
// libraries (resource-only DLLs, loaded as data). Where the platform has
// none (Linux), the program's catalogue is compiled in and its resource
// libraries export a table instead (LibraryLoader).
#include <memory>
#include <string>

namespace platform {

class StringTable {
 public:
  virtual ~StringTable() = default;  // releases a library's module
  // The text of the number, UTF-8; empty when the table has none.
  virtual std::string Text(int number) const = 0;
};

class StringResources {
 public:
  virtual ~StringResources() = default;
  // The program's own table.
  virtual std::unique_ptr<StringTable> Program() = 0;
  // A resource library's table, the library loaded by its full path as
  // data (nothing of it runs); it is also the source of dialog templates
  // while the table lives. Null, with the reason in `problem`, when the
  // file is no library or has no string table.
  virtual std::unique_ptr<StringTable> OpenLibrary(const std::string& path, std::string& problem) = 0;
};

}  // namespace platform
