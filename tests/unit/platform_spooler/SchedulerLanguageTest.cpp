// The language named in requests to the scheduler: the locale's language and
// territory, never its modifier or character set, and English for a locale
// without a language.
#include <gtest/gtest.h>

#include "platform/spooler/CupsHandles.h"

namespace {

struct LanguageCase {
  const char* name;
  const char* locale;
  const char* language;
};

class SchedulerLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(SchedulerLanguageTest, OnlyLanguageAndTerritory) {
  EXPECT_EQ(platform::cups::SchedulerLanguage(GetParam().locale), GetParam().language);
}

const LanguageCase kLanguageCases[] = {
    {"GermanWithTheEuroModifier", "de_DE@EURO", "de_DE"},
    {"SerbianInLatinScript", "sr_RS@latin", "sr_RS"},
    {"Valencian", "ca_ES@valencia", "ca_ES"},
    {"WithACharacterSet", "de_DE.UTF-8", "de_DE"},
    {"CharacterSetAndModifier", "de_DE.ISO-8859-15@euro", "de_DE"},
    {"LanguageOnly", "fr", "fr"},
    {"ThreeLetterLanguage", "ast_ES", "ast_ES"},
    {"NumericTerritory", "es_419", "es_419"},
    {"AnOddTerritoryIsDropped", "de_Deutschland", "de"},
    {"TheCLocale", "C", "C"},
    {"Posix", "POSIX", "C"},
    {"Empty", "", "C"},
    {"NotALanguage", "1234", "C"},
    {"NonAsciiLetters", "d\xc3\xa9_DE", "C"},
};

INSTANTIATE_TEST_SUITE_P(Locales, SchedulerLanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
