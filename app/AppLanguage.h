#pragma once
// The four-letter acronym of the user's interface language, which names the
// resource library of that language ("deww", "frww", "zhtw" ...). English has
// none: the program's own texts are English.
#include <cstdint>
#include <map>
#include <string>

class CDownloaderApp;

class AppLanguage {
 public:
  explicit AppLanguage(CDownloaderApp& app);

  // The acronym of a language identifier; empty when the table has none.
  std::string languageAcronymLookup(uint16_t languageId);
  // The acronym of the user's interface language, else of the system's
  // default language; empty when neither has one.
  std::string getFourLetterLanguageAcronym();

 private:
  CDownloaderApp* m_pApp;
  std::map<uint16_t, std::string> acronyms_;  // by primary language identifier
};
