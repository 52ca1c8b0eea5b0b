/*
 * Makes the table of texts exported by a loaded library usable as a text source. Open fetches the
 * table, checks its version, sizes and order, and builds a catalogue only when all of that holds.
 * Text and ConsoleTexts rely on these checks and do not repeat them.
 */
#include "resources/ResourceLibraryCatalogue.h"

#include <algorithm>
#include <string_view>

namespace {

// More texts than any catalogue will have: a table that claims more is broken.
constexpr uint32_t kMostTexts = 10000;

}  // namespace

std::unique_ptr<ResourceLibraryCatalogue> ResourceLibraryCatalogue::Open(
    std::shared_ptr<platform::LoadedLibrary> library, std::string& problem) {
  const auto resources = reinterpret_cast<DownloaderResourcesFunction>(library->Symbol(kDownloaderResourcesSymbol));
  if (resources == nullptr) {
    problem = std::string("no ") + kDownloaderResourcesSymbol + " in the library";
    return nullptr;
  }
  const DownloaderResources* table = resources();
  // The version is compared before any other field is read, because the layout of the rest is only
  // known once it matches.
  if (table == nullptr || table->abiVersion != kDownloaderResourcesAbi) {
    problem = "the library's table is of another version";
    return nullptr;
  }
  // A null pointer is accepted with a count of zero, as nothing is read through it then.
  if (table->textCount > kMostTexts || (table->textCount > 0 && table->texts == nullptr)) {
    problem = "the library's table of texts is malformed";
    return nullptr;
  }
  if (table->consoleTextCount > kMostTexts || (table->consoleTextCount > 0 && table->consoleTexts == nullptr)) {
    problem = "the library's table of console texts is malformed";
    return nullptr;
  }
  for (uint32_t i = 0; i < table->consoleTextCount; ++i) {
    const DownloaderConsoleText& entry = table->consoleTexts[i];
    // The views compare the characters, where bare pointers would compare addresses. Using <=
    // refuses repeated keys as well as wrong order: "a", "b" passes, "a", "a" does not.
    if (entry.key == nullptr || entry.text == nullptr ||
        (i > 0 && std::string_view(entry.key) <= std::string_view(table->consoleTexts[i - 1].key))) {
      problem = "the library's table of console texts is malformed";
      return nullptr;
    }
  }
  for (uint32_t i = 0; i < table->textCount; ++i) {
    // The binary search in Text needs rising numbers. 101, 102, 105 passes; 101, 101 or 105, 102
    // is refused.
    if (table->texts[i].text == nullptr || (i > 0 && table->texts[i].number <= table->texts[i - 1].number)) {
      problem = "the library's table of texts is malformed";
      return nullptr;
    }
  }
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<ResourceLibraryCatalogue>(new ResourceLibraryCatalogue(std::move(library), table));
}

std::string ResourceLibraryCatalogue::Text(int number) const {
  const DownloaderResourceText* begin = table_->texts;
  const DownloaderResourceText* end = begin + table_->textCount;
  // Finds the first entry that is not below the number, which need not be the number itself: with
  // 101 and 105 in the table, 103 lands on 105 and gives an empty text.
  const auto it = std::lower_bound(begin, end, number,
                                   [](const DownloaderResourceText& entry, int n) { return entry.number < n; });
  return it != end && it->number == number ? std::string(it->text) : std::string();
}

std::map<std::string, std::string> ResourceLibraryCatalogue::ConsoleTexts() const {
  std::map<std::string, std::string> texts;
  for (uint32_t i = 0; i < table_->consoleTextCount; ++i) {
    // Key and text are copied into strings, so the map stays valid without the library.
    texts.emplace(table_->consoleTexts[i].key, table_->consoleTexts[i].text);
  }
  return texts;
}
