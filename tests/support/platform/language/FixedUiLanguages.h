#pragma once
// Test double of the interface languages: the languages a test sets.
#include <cstdint>

#include "platform/language/UiLanguages.h"

namespace platform {

class FixedUiLanguages : public UiLanguages {
 public:
  uint16_t user = 0x0409;
  uint16_t system = 0x0409;
  uint16_t UserDefaultUiLanguage() override { return user; }
  uint16_t SystemDefaultLanguage() override { return system; }
};

}  // namespace platform
