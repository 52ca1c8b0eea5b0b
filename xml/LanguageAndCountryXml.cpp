// The settings document that carries the user's language and country back to
// the printer: the printer's own root element with its namespace
// declarations, the language and country elements of the kind asked for, and
// the enabled features that may be written back.
#include "xml/ProductConfigDyn.h"
#include "xml/XmlEscape.h"

namespace {

// Features that describe a state of the printer rather than a setting: the
// generic prompts and every "...Mode".
bool IsKeptFeature(const std::string& feature) {
  return feature != "genericCountryPrompt" && feature != "genericLanguagePrompt" &&
         feature.find("Mode") == std::string::npos;
}

std::string Element(const std::string& tag, const std::string& value) {
  return "<" + tag + ">" + EscapeXml(value) + "</" + tag + ">";
}

}  // namespace

void ProductConfigDyn::BuildLanguageAndCountryXML(const std::string& language, const std::string& country, int kind) {
  std::string features;
  for (const std::string& feature : enabledFeatures) {
    if (IsKeptFeature(feature)) features += Element("dd:ProductFeatures", feature);
  }

  // The printer may declare a prefix below its root: the settings document,
  // which has only the root in common with it, declares it there.
  std::string text = "<prdcfgdyn:ProductConfigDyn" + rootAttributeText + DeclarationsMissingFromTheRoot() + ">";
  text += "<prdcfgdyn:ProductSettings>";
  if (kind == kPreferredLanguage || kind == kPromptPreferredLanguage) {
    text += "<prdcfgdyn:ProductLanguage>" + Element("dd:PreferredLanguage", language) +
            "</prdcfgdyn:ProductLanguage>";
    text += Element("prdcfgdyn:CountryAndRegionNameNoReboot", country);
  } else if (kind == kColdResetLanguage || kind == kPromptColdResetLanguage) {
    text += "<prdcfgdyn:ProductLanguage>" + Element("dd:ColdResetLanguageReboot", language) +
            "</prdcfgdyn:ProductLanguage>";
    text += Element("prdcfgdyn:CountryAndRegionNameReboot", country);
  }
  text += "<dd:EnabledFeatures>" + features + "</dd:EnabledFeatures>";
  text += "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
  outgoingText = std::move(text);
}
