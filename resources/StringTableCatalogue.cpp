/*
 * Falls back to the compiled-in English texts both when the platform has no string resources and
 * when those yield no table.
 */
#include "resources/StringTableCatalogue.h"

#include "resources/EnglishCatalogue.h"

std::unique_ptr<TextSource> ProgramCatalogue(const platform::Platform& platform) {
  if (platform.strings != nullptr) {
    if (std::unique_ptr<platform::StringTable> table = platform.strings->Program()) {
      return std::make_unique<StringTableCatalogue>(std::move(table));
    }
  }
  return std::make_unique<EnglishCatalogue>();
}
