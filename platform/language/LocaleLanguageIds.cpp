/*
 * Turns a locale name into a language identifier in steps that go from the exact to the general.
 * LanguageIdOfLocale cuts off codeset and modifier, handles "C" and "POSIX", then looks for
 * language and territory together in kRegional, and last for the language alone in kLanguages. A
 * territory without a row of its own thus gets its language's default.
 */
#include "platform/language/LocaleLanguageIds.h"

#include <algorithm>
#include <array>
#include <string>

namespace platform {
namespace {

// The sublanguage sits above the ten bits of the primary language: Id(0x0A, 3) is 0x0C00 | 0x0A,
// that is 0x0C0A.
constexpr uint16_t Id(uint16_t primary, uint16_t sub = 1) { return static_cast<uint16_t>(sub << 10 | primary); }

// Two codes may share one identifier: "id" and "in" both give 0x0421, "he" and "iw" both 0x040D.
struct Language {
  std::string_view code;  // ISO 639-1, or 639-2 where there is no 639-1 code
  uint16_t id;            // with the default sublanguage
};

// Sorted by code.
constexpr std::array kLanguages = {
    Language{"af", Id(0x36)}, Language{"ar", Id(0x01)}, Language{"be", Id(0x23)}, Language{"bg", Id(0x02)},
    Language{"bs", Id(0x1A, 5)}, Language{"ca", Id(0x03)}, Language{"cs", Id(0x05)}, Language{"da", Id(0x06)},
    Language{"de", Id(0x07)}, Language{"el", Id(0x08)}, Language{"en", Id(0x09)}, Language{"es", Id(0x0A, 3)},
    Language{"et", Id(0x25)}, Language{"eu", Id(0x2D)}, Language{"fa", Id(0x29)}, Language{"fi", Id(0x0B)},
    Language{"fr", Id(0x0C)}, Language{"gl", Id(0x56)}, Language{"he", Id(0x0D)}, Language{"hi", Id(0x39)},
    Language{"hr", Id(0x1A)}, Language{"hu", Id(0x0E)}, Language{"hy", Id(0x2B)}, Language{"id", Id(0x21)},
    Language{"in", Id(0x21)}, Language{"is", Id(0x0F)}, Language{"it", Id(0x10)}, Language{"iw", Id(0x0D)},
    Language{"ja", Id(0x11)}, Language{"ka", Id(0x37)}, Language{"kk", Id(0x3F)}, Language{"ko", Id(0x12)},
    Language{"lt", Id(0x27)}, Language{"lv", Id(0x26)}, Language{"mk", Id(0x2F)}, Language{"ms", Id(0x3E)},
    Language{"nb", Id(0x14)}, Language{"nl", Id(0x13)}, Language{"nn", Id(0x14, 2)}, Language{"no", Id(0x14)},
    Language{"pl", Id(0x15)}, Language{"pt", Id(0x16)}, Language{"ro", Id(0x18)}, Language{"ru", Id(0x19)},
    Language{"sk", Id(0x1B)}, Language{"sl", Id(0x24)}, Language{"sq", Id(0x1C)}, Language{"sr", Id(0x1A, 2)},
    Language{"sv", Id(0x1D)}, Language{"sw", Id(0x41)}, Language{"th", Id(0x1E)}, Language{"tr", Id(0x1F)},
    Language{"uk", Id(0x22)}, Language{"ur", Id(0x20)}, Language{"vi", Id(0x2A)}, Language{"zh", Id(0x04, 2)},
};

// Language and territory whose identifier is not the language's default.
struct Regional {
  // In lower case, since the code looked up has been through Lower.
  std::string_view code;
  // Compared as it stands, so "pt_pt" misses the "PT" row and gets the default for "pt".
  std::string_view territory;
  // The complete identifier, with the sublanguage already in it.
  uint16_t id;
};
// Searched from front to back, so the rows need no order, unlike those of kLanguages.
constexpr std::array kRegional = {
    Regional{"zh", "TW", 0x0404}, Regional{"zh", "CN", 0x0804}, Regional{"zh", "SG", 0x1004},
    Regional{"zh", "HK", 0x0C04}, Regional{"zh", "MO", 0x1404}, Regional{"pt", "BR", 0x0416},
    Regional{"pt", "PT", 0x0816}, Regional{"en", "GB", 0x0809}, Regional{"fr", "CA", 0x0C0C},
    Regional{"de", "AT", 0x0C07}, Regional{"de", "CH", 0x0807}, Regional{"es", "MX", 0x080A},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: tolower is undefined for the negative values that a plain
  // char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

std::optional<uint16_t> LanguageIdOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  locale = locale.substr(0, locale.find_first_of(".@"));
  // The codeset is gone by now, so "C.UTF-8" matches too.
  if (locale == "C" || locale == "POSIX") return kEnglishUnitedStates;
  const std::size_t underscore = locale.find('_');
  const std::string code = Lower(locale.substr(0, underscore));
  const std::string_view territory = underscore == std::string_view::npos ? "" : locale.substr(underscore + 1);
  for (const Regional& regional : kRegional) {
    // "pt_PT" ends here with 0x0816, while "pt_AO" finds no row and goes on to the default 0x0416.
    if (regional.code == code && regional.territory == territory) return regional.id;
  }
  // The binary search needs kLanguages sorted by code; a row out of place could be missed without
  // any error.
  const auto it = std::lower_bound(kLanguages.begin(), kLanguages.end(), code,
                                   [](const Language& language, const std::string& c) { return language.code < c; });
  // lower_bound gives the first code not less than the one sought, so the match must be checked:
  // "xx" lands on "zh", and an empty code on "af".
  if (it == kLanguages.end() || it->code != code) return std::nullopt;
  return it->id;
}

}  // namespace platform
