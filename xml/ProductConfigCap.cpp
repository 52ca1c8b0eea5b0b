/*
 * Gathers the supported languages and countries in document order. The root tag empties both
 * lists, so an object that parses a second document does not keep the first one's entries.
 */
#include "xml/ProductConfigCap.h"

void ProductConfigCap::Process_Node() {
  if (Is_Tag("<prdcfgcap:ProductConfigCap>")) {
    supportedLanguages.clear();
    supportedCountries.clear();
  }
  if (Is_Tag("<dd:Language>") &&
      Is_Path("<prdcfgcap:ProductConfigCap><prdcfgcap:ProductSettingsCap><prdcfgcap:LanguageSupport>")) {
    supportedLanguages.push_back(Get_TextValue());
  }
  if (Is_Tag("<prdcfgdyn:CountryAndRegionName>") &&
      Is_Path("<prdcfgcap:ProductConfigCap><prdcfgcap:ProductSettingsCap><prdcfgcap:CountryAndRegionNameSupport>")) {
    supportedCountries.push_back(Get_TextValue());
  }
}

// Each entry is followed by a space, the last one included.
std::string ProductConfigCap::Summary() const {
  std::string summary = "ProductConfigCap parsing results:\nSupported Languages: ";
  for (const std::string& language : supportedLanguages) summary += language + " ";
  summary += "\nSupported Countries: ";
  for (const std::string& country : supportedCountries) summary += country + " ";
  return summary;
}
