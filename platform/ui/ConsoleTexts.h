#pragma once
// The console's texts in the user's language: the translations a resource
// library brought, and English for every key it has none for.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ConsoleTexts {
 public:
  // Replaces the translations (key to text); an empty map is English.
  void Use(const std::map<std::string, std::string>& translations) { translations_ = {translations.begin(), translations.end()}; }

  // The key's text with "{1}", "{2}" ... replaced by the values.
  std::string Text(std::string_view key, const std::vector<std::string>& values = {}) const;

  // English alone, for a console that was given no library.
  static const ConsoleTexts& English();

 private:
  std::map<std::string, std::string, std::less<>> translations_;
};

// The text with every "{n}" (n from 1) replaced by the nth value; a number
// without a value stays as written.
std::string FillConsolePlaceholders(std::string_view text, const std::vector<std::string>& values);

}  // namespace platform
