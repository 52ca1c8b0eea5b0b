#include "platform/ui/ConsoleCatalogue.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::string_view kContextPrefix = "console:";

}  // namespace

const std::vector<ConsoleCatalogueEntry>& ConsoleCatalogue() {
  static const std::vector<ConsoleCatalogueEntry> entries = [] {
    std::vector<ConsoleCatalogueEntry> list = {
        {"box.press-enter", "(press Enter)"},
        {"box.warning", "(warning)"},
        {"buttons.back", "b = {1}"},
        {"buttons.cancel", "c = {1}"},
        {"buttons.enter", "Enter = {1}"},
        {"buttons.press-enter", "Please press Enter, or type one of the letters shown."},
        {"lists.empty", "(empty)"},
        {"lists.keep", "Enter keeps {1}"},
        {"lists.keep-setting", "Enter keeps the printer's setting"},
        {"lists.more", "Enter shows more of the list"},
        {"lists.no-entries", "(no entries)"},
        {"lists.not-a-number", "Please enter a number from 1 to {1}, or press Enter."},
        {"select.ask", "Printer number and Enter for {1}, c for {2}, ? for help: "},
        {"select.ask-again", "Printer number and Enter for {1} (Enter alone: printer {2}), c for {3}, ? for help: "},
        {"select.checking", "Checking the printer..."},
        {"select.help",
         "Type the number of a printer of the list and press Enter to choose it ({1}). Enter alone takes the "
         "printer chosen before. c and Enter, or the end of the input (Ctrl+D), is {2}."},
        {"select.no-terminal-again", "No terminal to choose another printer: {1}."},
        {"select.no-terminal-many", "No terminal to choose among {1} printers: {2}."},
        {"select.no-terminal-one", "No terminal to answer: printer 1, {1}, is chosen."},
        {"select.not-listed", "\"{1}\" is not a printer of the list (1 to {2})."},
    };
    std::sort(list.begin(), list.end(),
              [](const ConsoleCatalogueEntry& a, const ConsoleCatalogueEntry& b) { return std::string_view(a.key) < b.key; });
    return list;
  }();
  return entries;
}

std::string EnglishConsoleText(std::string_view key) {
  const auto& entries = ConsoleCatalogue();
  const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const ConsoleCatalogueEntry& entry, std::string_view k) { return entry.key < k; });
  return it != entries.end() && it->key == key ? std::string(it->english) : std::string();
}

std::string ConsoleContext(std::string_view key) { return std::string(kContextPrefix) + std::string(key); }

std::string ConsoleKeyOfContext(std::string_view context) {
  if (context.substr(0, kContextPrefix.size()) != kContextPrefix) return {};
  return std::string(context.substr(kContextPrefix.size()));
}

}  // namespace platform
