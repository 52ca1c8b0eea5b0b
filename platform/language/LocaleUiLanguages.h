#pragma once
// The interface languages of a Linux session: the user's from the locale
// variables in the order gettext reads them (the entries of LANGUAGE, then
// LC_ALL, LC_MESSAGES, LANG), the system's from the LANG of the system's
// locale file (/etc/default/locale, else /etc/locale.conf). English when
// nothing usable is set.
#include <string>
#include <vector>

#include "platform/language/UiLanguages.h"
#include "platform/system/SystemServices.h"

namespace platform {

class LocaleUiLanguages : public UiLanguages {
 public:
  explicit LocaleUiLanguages(SystemServices& system,
                             std::vector<std::string> systemLocaleFiles = {"/etc/default/locale",
                                                                           "/etc/locale.conf"});
  uint16_t UserDefaultUiLanguage() override;
  uint16_t SystemDefaultLanguage() override;

 private:
  SystemServices& system_;
  std::vector<std::string> systemLocaleFiles_;
};

}  // namespace platform
