#include "platform/ui/ConsoleTexts.h"

#include "platform/ui/ConsoleCatalogue.h"

namespace platform {

std::string ConsoleTexts::Text(std::string_view key, const std::vector<std::string>& values) const {
  const auto translated = translations_.find(key);
  const std::string text = translated != translations_.end() && !translated->second.empty() ? translated->second
                                                                                             : EnglishConsoleText(key);
  return FillConsolePlaceholders(text, values);
}

const ConsoleTexts& ConsoleTexts::English() {
  static const ConsoleTexts english;
  return english;
}

std::string FillConsolePlaceholders(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
        std::size_t number = 0;
        bool digits = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          if (text[k] < '0' || text[k] > '9') digits = false;
          number = number * 10 + static_cast<std::size_t>(text[k] - '0');
        }
        if (digits && number >= 1 && number <= values.size()) {
          out += values[number - 1];
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace platform
