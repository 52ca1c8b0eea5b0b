/*
 * Picks the printer's settings out of its configuration document by matching a tag together with
 * the path of its parents. The root node empties the lists and saves its own attributes as text.
 * BuildLanguageAndCountryXML later reuses that text and the collected features, so the printer's
 * document has to be parsed before the outgoing one is built.
 */
#include "xml/ProductConfigDyn.h"

#include <algorithm>

#include "xml/XmlEscape.h"

void ProductConfigDyn::Process_Node() {
  if (Is_Tag("<prdcfgdyn:ProductConfigDyn>")) {
    enabledFeatures.clear();
    availableLanguages.clear();
    rootAttributeText.clear();
    for (int i = 0; i < Get_Attribute_Count(); ++i) {
      // The leading space lets the text follow the element name directly; a root without
      // attributes leaves it empty.
      rootAttributeText += " " + Get_Attribute_Name(i) + "=\"" + EscapeXml(Get_Attribute_Value(i)) + "\"";
    }
  }
  if (Is_Tag("<dd:DeviceLanguage>") &&
      Is_Path("<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage>")) {
    currentLanguage = Get_TextValue();
  }
  if (Is_Tag("<prdcfgdyn:CountryAndRegionName>") &&
      Is_Path("<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductSettings>")) {
    currentCountry = Get_TextValue();
  }
  if (Is_Tag("<dd:Date>") && Is_Path("<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductInformation><dd:Version>")) {
    firmwareDate = Get_TextValue();
    // std::remove only moves the kept characters forward, and erase then cuts off the tail:
    // "2024-03-15" becomes "20240315".
    firmwareDate.erase(std::remove(firmwareDate.begin(), firmwareDate.end(), '-'), firmwareDate.end());
  }
  if (Is_Tag("<dd:MakeAndModel>") && Is_Path("<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductInformation>")) {
    makeAndModel = Get_TextValue();
  }
  if (Is_Tag("<dd:ProductFeatures>") &&
      Is_Path("<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductSettings><dd:EnabledFeatures>")) {
    enabledFeatures.push_back(Get_TextValue());
  }
  if (Is_Tag("<dd:Language>") &&
      Is_Path("<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductInformation><dd:AvailableLanguages>")) {
    availableLanguages.push_back(Get_TextValue());
  }
}

std::string ProductConfigDyn::Summary() const {
  std::string summary = "ProductConfigDyn parsing results:\nLangage [" + currentLanguage + "] Country [" +
                        currentCountry + "] Date [" + firmwareDate + "] MakeAndModel [" + makeAndModel +
                        "]\nProduct Features: ";
  for (const std::string& feature : enabledFeatures) summary += feature + " ";
  summary += "\nAvailable Languages: ";
  for (const std::string& language : availableLanguages) summary += language + " ";
  return summary;
}
