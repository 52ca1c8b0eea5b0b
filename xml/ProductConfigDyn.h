#pragma once
// The printer's configuration document (/DevMgmt/ProductConfigDyn.xml): its
// language, country, firmware date, make and model, features and languages.
#include <string>
#include <vector>

#include "xml/XML_PARSER.h"

class ProductConfigDyn : public XML_PARSER {
 public:
  void Process_Node() override;
  std::string Summary() const;

  // Single values are kept across loads when a document lacks them; the
  // lists hold only the last document's entries.
  std::string currentLanguage;
  std::string currentCountry;
  std::string firmwareDate;  // dashes removed: eight digits
  std::string makeAndModel;
  std::vector<std::string> enabledFeatures;
  std::vector<std::string> availableLanguages;
  std::string outgoingText;       // the settings document to write back
  std::string rootAttributeText;  // " name=\"value\"" for every attribute of the root
};
