#include "platform/language/LocaleUiLanguages.h"

#include <istream>
#include <optional>
#include <string_view>

#include "platform/language/LocaleLanguageIds.h"
#include "platform/system/InputFile.h"

namespace platform {
namespace {

// The LANG assignment of a locale file ("LANG=de_DE.UTF-8", quotes allowed),
// or nothing.
std::optional<std::string> LangOfFile(const std::string& path) {
  // Opened without waiting: a FIFO at the name is refused at once.
  InputFile file(path);
  if (!file.IsRegular()) return std::nullopt;
  InputFileBuffer buffer(file);
  std::istream in(&buffer);
  std::string line;
  std::optional<std::string> value;
  while (std::getline(in, line)) {
    if (line.rfind("LANG=", 0) != 0) continue;
    std::string text = line.substr(5);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
      text = text.substr(1, text.size() - 2);
    }
    value = text;  // the last assignment wins, as in a shell
  }
  return value;
}

}  // namespace

LocaleUiLanguages::LocaleUiLanguages(SystemServices& system, std::vector<std::string> systemLocaleFiles)
    : system_(system), systemLocaleFiles_(std::move(systemLocaleFiles)) {}

uint16_t LocaleUiLanguages::UserDefaultUiLanguage() {
  if (const auto list = system_.Environment("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (const auto id = LanguageIdOfLocale(rest.substr(0, colon))) return *id;
      // For "xx:de" the first pass tries "xx", the second "de"; without a further colon the view
      // becomes empty and ends the loop.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = system_.Environment(name);
    if (!value || value->empty()) continue;
    if (const auto id = LanguageIdOfLocale(*value)) return *id;
  }
  return kEnglishUnitedStates;
}

uint16_t LocaleUiLanguages::SystemDefaultLanguage() {
  for (const std::string& path : systemLocaleFiles_) {
    const auto lang = LangOfFile(path);
    if (!lang) continue;
    // A LANG that maps to no id gives English here; later files are not consulted.
    return LanguageIdOfLocale(*lang).value_or(kEnglishUnitedStates);
  }
  return kEnglishUnitedStates;
}

}  // namespace platform
