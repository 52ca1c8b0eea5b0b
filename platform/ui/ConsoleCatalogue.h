#pragma once
// The console's own texts: the prompts, hints and remarks that the terminal
// shows around the texts of the dialogs and boxes. Each has a key; the
// translations carry them in the same files as the catalogue, under the
// gettext context "console:" + key, and a resource library brings them
// along. "{1}", "{2}" ... stand for values, in any order a language needs.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ConsoleCatalogueEntry {
  const char* key;
  const char* english;
};

// Every text of the console in English, sorted by key.
const std::vector<ConsoleCatalogueEntry>& ConsoleCatalogue();

// The English text of the key; empty when there is no such key.
std::string EnglishConsoleText(std::string_view key);

// The context of a key in a translation ("console:" + key), and the key of
// a context (empty when the context is not one of the console's).
std::string ConsoleContext(std::string_view key);
std::string ConsoleKeyOfContext(std::string_view context);

}  // namespace platform
