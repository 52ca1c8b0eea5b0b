#pragma once
// The printer's configuration document (/DevMgmt/ProductConfigDyn.xml): its
// language, country, firmware date, make and model, features and languages.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "xml/NamespaceScope.h"
#include "xml/XML_PARSER.h"

class ProductConfigDyn : public XML_PARSER {
 public:
  void Process_Node() override;
  std::string Summary() const;

  // Kinds of the settings document written back to the printer.
  static constexpr int kPreferredLanguage = 0;        // language and country taken at once
  static constexpr int kColdResetLanguage = 1;        // taken at the printer's restart
  static constexpr int kPromptPreferredLanguage = 2;  // as 0, answering the printer's first-start prompt
  static constexpr int kPromptColdResetLanguage = 3;  // as 1, answering the printer's first-start prompt
  // Composes the settings document for the language and country into
  // outgoingText: this document's root attributes, the language and country
  // elements of the kind (none for an unknown kind), and the enabled
  // features that are settings.
  void BuildLanguageAndCountryXML(const std::string& language, const std::string& country, int kind);

  // Single values are kept across loads when a document lacks them; the
  // lists hold only the last document's entries.
  std::string currentLanguage;
  std::string currentCountry;
  std::string firmwareDate;  // dashes removed: eight digits
  std::string makeAndModel;
  std::vector<std::string> enabledFeatures;
  std::vector<std::string> availableLanguages;
  std::string outgoingText;       // the settings document to write back
  // " name=\"value\"" for every attribute of the root, the value escaped
  // for writing back.
  std::string rootAttributeText;

 private:
  void NotePrefixUses();
  // " xmlns:p=\"URI\"" for every prefix the settings document uses that the
  // root does not declare, with the URI the printer's document binds it to.
  std::string DeclarationsMissingFromTheRoot() const;

  NamespaceScope scope_;
  std::set<std::string> rootDeclaredPrefixes_;
  std::set<std::string> rootAttributePrefixes_;  // of the root's other attributes
  // The URI each prefix is bound to where the document first uses it (in an
  // element's or an attribute's name): within the settings, and anywhere.
  std::map<std::string, std::string> settingsPrefixUris_;
  std::map<std::string, std::string> prefixUris_;
};
