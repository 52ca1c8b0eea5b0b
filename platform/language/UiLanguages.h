#pragma once
// The user's and the system's interface language, as 16-bit language
// identifiers (the primary language in the low 10 bits, the sublanguage in
// the upper 6). On Linux they come from the locale (LocaleUiLanguages).
#include <cstdint>

namespace platform {

class UiLanguages {
 public:
  virtual ~UiLanguages() = default;
  // The language of the user's interface.
  virtual uint16_t UserDefaultUiLanguage() = 0;
  // The system's default language.
  virtual uint16_t SystemDefaultLanguage() = 0;
};

}  // namespace platform
