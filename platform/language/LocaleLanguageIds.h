#pragma once
// Locale names ("de_DE.UTF-8", "pt_BR", "zh_HK@stroke", "C") as 16-bit
// language identifiers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

constexpr uint16_t kEnglishUnitedStates = 0x0409;

// The identifier of a locale name: its language code (ISO 639) with its
// territory where the identifier depends on it (Chinese, Portuguese,
// Serbo-Croatian, Norwegian ...). "C" and "POSIX" are English. Nothing for
// an empty name or a language the table does not know.
std::optional<uint16_t> LanguageIdOfLocale(std::string_view locale);

}  // namespace platform
