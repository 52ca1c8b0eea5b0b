#pragma once
// The texts of a string table the system keeps (platform::StringResources):
// the Windows program's own catalogue, or a resource library's, which
// replaces it as a whole.
#include <memory>
#include <string>

#include "app/TextSource.h"
#include "platform/Platform.h"
#include "platform/library/StringResources.h"

class StringTableCatalogue : public TextSource {
 public:
  explicit StringTableCatalogue(std::unique_ptr<platform::StringTable> table) : table_(std::move(table)) {}

  std::string Text(int number) const override { return table_->Text(number); }

 private:
  std::unique_ptr<platform::StringTable> table_;
};

// The program's own catalogue: its string table where the platform keeps
// one, else the English catalogue compiled into the program.
std::unique_ptr<TextSource> ProgramCatalogue(const platform::Platform& platform);
