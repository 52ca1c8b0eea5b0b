/*
 * Turns a 16-bit language identifier into a resource library acronym by reducing it to its primary
 * language and looking that up in a fixed table. The user's interface language is tried first and
 * the system's default second, and an empty string means "not found" throughout. Both lookups
 * write to the application's log, so that log must exist before either is called.
 */
#include "app/AppLanguage.h"

#include "app/CDownloaderApp.h"
#include "platform/language/UiLanguages.h"

namespace {

constexpr uint16_t kChineseHongKong = 0x0C04;
constexpr uint16_t kPrimaryLanguageBits = 0x3FF;

}  // namespace

AppLanguage::AppLanguage(CDownloaderApp& app)
    : m_pApp(&app),
      acronyms_{{0x01, "arww"}, {0x02, "bgww"}, {0x03, "caww"}, {0x04, "zhtw"}, {0x05, "csww"}, {0x06, "daww"},
                {0x07, "deww"}, {0x08, "elww"}, {0x0A, "esww"}, {0x0B, "fiww"}, {0x0C, "frww"}, {0x0D, "heww"},
                {0x0E, "huww"}, {0x10, "itww"}, {0x11, "jaww"}, {0x12, "koww"}, {0x13, "nlww"}, {0x14, "noww"},
                {0x15, "plww"}, {0x16, "ptww"}, {0x18, "roww"}, {0x19, "ruww"}, {0x1A, "srww"}, {0x1B, "skww"},
                {0x1E, "thww"}, {0x1F, "trww"}, {0x21, "idww"}, {0x22, "ukww"}, {0x24, "slww"}, {0x25, "etww"},
                {0x26, "lvww"}, {0x27, "ltww"}, {0x2A, "viww"}, {0x3F, "kkww"}} {}

std::string AppLanguage::languageAcronymLookup(uint16_t languageId) {
  CDebug& log = *m_pApp->Log();
  log.Write("AppLanguage: languageAcronymLookup - LANGID code 0x%04X", languageId);
  // Tested on the full identifier, before the mask: the low ten bits of 0x0C04 are 0x04, so after
  // masking it could not be told from other identifiers with that primary language.
  if (languageId == kChineseHongKong) {
    log.Write("AppLanguage: languageAcronymLookup - LANGID Trad. Chinese match");
    return "zhcn";
  }
  // The low ten bits hold the primary language and the upper six the sublanguage: 0x0407 gives
  // 0x07, hence "deww", with sublanguage 1.
  const uint16_t primary = languageId & kPrimaryLanguageBits;
  log.Write("AppLanguage: languageAcronymLookup - primLang 0x%02X, subLang 0x%02X", primary, languageId >> 10);
  const auto it = acronyms_.find(primary);
  return it == acronyms_.end() ? std::string() : it->second;
}

std::string AppLanguage::getFourLetterLanguageAcronym() {
  CDebug& log = *m_pApp->Log();
  platform::UiLanguages* languages = m_pApp->Platform().languages;
  log.Write("AppLanguage: getFourLetterLanguageAcronym - GetUserDefaultLanguage");
  std::string acronym = languages ? languageAcronymLookup(languages->UserDefaultUiLanguage()) : std::string();
  if (!acronym.empty()) return acronym;
  // Reached when there is no language service, and also when the user's language has no table
  // entry.
  log.Write("AppLanguage: getFourLetterLanguageAcronym - GetSystemDefaultLangID");
  acronym = languages ? languageAcronymLookup(languages->SystemDefaultLanguage()) : std::string();
  if (!acronym.empty()) return acronym;
  log.Write("AppLanguage: getFourLetterLanguageAcronym - No match found.");
  return {};
}
