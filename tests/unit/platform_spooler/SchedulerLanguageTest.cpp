// The language named in requests to the scheduler: the locale's language and
// territory, never its modifier or character set, and English for a locale
// without a language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// What a request says, from the user's environment as libcups reads it.
class RequestLanguageTest : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(RequestLanguageTest, NamesAnAcceptedLanguage) {
  ::setenv("LANG", GetParam().locale, 1);
  EXPECT_EQ(platform::cups::RequestLanguage(), GetParam().language);
  const platform::cups::Ipp request = platform::cups::NewRequest(IPP_OP_GET_JOBS);
  ipp_attribute_t* language = ippFindAttribute(request.get(), "attributes-natural-language", IPP_TAG_LANGUAGE);
  ASSERT_NE(language, nullptr);
  EXPECT_STREQ(ippGetString(language, 0, nullptr), GetParam().language);
}

const LanguageCase kRequestCases[] = {
    {"GermanWithTheEuroModifier", "de_DE@euro", "de-de"},
    {"SerbianInLatinScript", "sr_RS@latin", "sr-rs"},
    {"Valencian", "ca_ES@valencia", "ca-es"},
    {"Utf8", "ja_JP.UTF-8", "ja-jp"},
    {"TheCLocale", "C", "en"},
    {"Nothing", "", "en"},
};

INSTANTIATE_TEST_SUITE_P(Environments, RequestLanguageTest, ::testing::ValuesIn(kRequestCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
