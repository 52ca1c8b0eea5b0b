#pragma once
// The interface languages the system reports for the user and the machine.
#include "platform/language/UiLanguages.h"

namespace platform {

class Win32UiLanguages : public UiLanguages {
 public:
  uint16_t UserDefaultUiLanguage() override;
  uint16_t SystemDefaultLanguage() override;
};

}  // namespace platform
