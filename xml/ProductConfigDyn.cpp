/*
 * Picks the printer's language, country, product details and lists out of its configuration
 * document during the walk, and gathers what is needed to write a settings document under the same
 * root. Process_Node takes the values by tag and ancestor path, and passes each element to
 * NotePrefixUses, which records the URIs that prefixes are bound to.
 * DeclarationsMissingFromTheRoot draws on those records, so it is complete only once the walk has
 * ended.
 */
#include "xml/ProductConfigDyn.h"

#include <algorithm>

#include "xml/XmlEscape.h"

namespace {

constexpr std::string_view kSettingsParentPath = "<#document><prdcfgdyn:ProductConfigDyn>";
constexpr std::string_view kSettingsTag = "<prdcfgdyn:ProductSettings>";
constexpr std::string_view kSettingsPath = "<#document><prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductSettings>";

}  // namespace

void ProductConfigDyn::Process_Node() {
  if (Is_Document_Node()) scope_.Clear();
  // Resetting here and not at the document node means that malformed text, whose walk never
  // reaches a root, leaves the previous lists in place.
  if (Is_Tag("<prdcfgdyn:ProductConfigDyn>")) {
    enabledFeatures.clear();
    availableLanguages.clear();
    rootAttributeText.clear();
    rootDeclaredPrefixes_.clear();
    rootAttributePrefixes_.clear();
    settingsPrefixUris_.clear();
    prefixUris_.clear();
    for (int i = 0; i < Get_Attribute_Count(); ++i) {
      const std::string name = Get_Attribute_Name(i);
      rootAttributeText += " " + name + "=\"" + EscapeXml(Get_Attribute_Value(i)) + "\"";
      // An attribute xmlns:dd records dd as declared, while xsi:schemaLocation records xsi as
      // used; names without a prefix go into neither set.
      if (const auto declared = NamespaceScope::DeclaredPrefix(name)) {
        rootDeclaredPrefixes_.emplace(*declared);
      } else if (const std::string_view prefix = NamespaceScope::PrefixOf(name); !prefix.empty() && name != "xmlns") {
        rootAttributePrefixes_.emplace(prefix);
      }
    }
  }
  // Has to follow the root's branch, which empties the maps this call fills.
  if (IsElementNode()) NotePrefixUses();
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
    // 2023-05-17 becomes 20230517.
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

// The element is entered before any lookup, because its own declarations already apply to its own
// name and attributes.
void ProductConfigDyn::NotePrefixUses() {
  scope_.Enter(Path().size(), AttributeNames(), AttributeValues());
  // The path is only looked at from its start: a deep document's paths are
  // long.
  const std::string& path = Path();
  // The settings element's own path ends at the root, so it needs the second test; its descendants
  // match the first.
  const bool inSettings = path.starts_with(kSettingsPath) ||
                          (path == kSettingsParentPath && Is_Tag(kSettingsTag));
  // The first binding found is kept, separately for the settings and for the whole document. A
  // prefix seen earlier outside the settings is therefore looked up again at its first use inside
  // them, where its URI may differ.
  const auto note = [&](std::string_view prefix) {
    if (prefix.empty() || prefix == "xmlns" || prefix == "xml") return;
    const std::string key(prefix);
    const bool known = prefixUris_.contains(key);
    const bool knownInSettings = !inSettings || settingsPrefixUris_.contains(key);
    if (known && knownInSettings) return;
    const std::optional<std::string> uri = scope_.Uri(prefix);
    // Nothing is stored for an unbound prefix, so a later use that is bound can still fill the
    // entry.
    if (!uri) return;
    if (!known) prefixUris_.emplace(key, *uri);
    if (!knownInSettings) settingsPrefixUris_.emplace(key, *uri);
  };
  note(NamespaceScope::PrefixOf(Name()));
  for (const std::string& attribute : AttributeNames()) {
    if (!NamespaceScope::DeclaredPrefix(attribute)) note(NamespaceScope::PrefixOf(attribute));
  }
}

std::string ProductConfigDyn::DeclarationsMissingFromTheRoot() const {
  std::set<std::string> used = rootAttributePrefixes_;
  used.insert({"prdcfgdyn", "dd"});  // the settings document's own elements
  std::string text;
  for (const std::string& prefix : used) {
    // The root's attributes are copied along with this text, and declaring a prefix twice on one
    // element is not well-formed XML.
    if (rootDeclaredPrefixes_.contains(prefix)) continue;
    const auto inSettings = settingsPrefixUris_.find(prefix);
    const auto anywhere = prefixUris_.find(prefix);
    // The binding within the settings wins, since that is the part being written back; the other
    // is the fallback.
    const std::string* uri = inSettings != settingsPrefixUris_.end() ? &inSettings->second
                             : anywhere != prefixUris_.end()          ? &anywhere->second
                                                                      : nullptr;
    if (uri == nullptr) continue;  // the printer never bound it: nothing to repeat
    text += " xmlns:" + prefix + "=\"" + EscapeXml(*uri) + "\"";
  }
  return text;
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
