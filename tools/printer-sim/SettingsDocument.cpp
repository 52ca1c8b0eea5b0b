/*
 * Checks a settings document strictly against a small table of allowed elements and collects the
 * values it holds. ParseSettingsDocument loads the XML and hands the root to SettingsReader, which
 * walks down recursively: Expand turns a prefixed name into namespace and local name, FindRule
 * looks that pair up below the parent's rule, and Take stores the text where the rule's slot says.
 * The first problem ends the walk with an error text, and the values collected until then are
 * dropped.
 */
#include "tools/printer-sim/SettingsDocument.h"

#include <fmt/format.h>

#include <pugixml.hpp>

#include <array>

#include "tools/printer-sim/PrinterDocuments.h"

namespace printer_sim {
namespace {

struct ExpandedName {
  std::string namespaceName;
  std::string localName;
};

// Where a value goes in the change.
enum class Slot { kNone, kLanguage, kLanguageAtRestart, kCountry, kCountryAtRestart, kFeature };

struct ElementRule {
  std::string_view namespaceName;
  std::string_view localName;
  int parent;  // index of the parent's rule; -1 for the root
  Slot slot;
};

// Positions in kRules, used there as parents. A rule inserted before or between these four shifts
// them, and the constants must follow.
constexpr int kRoot = 0;
constexpr int kSettings = 1;
constexpr int kLanguageGroup = 2;
constexpr int kFeatureGroup = 3;

constexpr std::array kRules{
    ElementRule{xmlns::kPrdcfgdyn, "ProductConfigDyn", -1, Slot::kNone},
    ElementRule{xmlns::kPrdcfgdyn, "ProductSettings", kRoot, Slot::kNone},
    ElementRule{xmlns::kPrdcfgdyn, "ProductLanguage", kSettings, Slot::kNone},
    ElementRule{xmlns::kDd, "EnabledFeatures", kSettings, Slot::kNone},
    ElementRule{xmlns::kDd, "PreferredLanguage", kLanguageGroup, Slot::kLanguage},
    ElementRule{xmlns::kDd, "ColdResetLanguageReboot", kLanguageGroup, Slot::kLanguageAtRestart},
    ElementRule{xmlns::kPrdcfgdyn, "CountryAndRegionNameNoReboot", kSettings, Slot::kCountry},
    ElementRule{xmlns::kPrdcfgdyn, "CountryAndRegionNameReboot", kSettings, Slot::kCountryAtRestart},
    ElementRule{xmlns::kDd, "ProductFeatures", kFeatureGroup, Slot::kFeature},
};

// Resolves the element's prefix through the declarations on it and its
// ancestors; nothing when the prefix is not declared.
std::optional<ExpandedName> Expand(pugi::xml_node element) {
  const std::string_view name = element.name();
  const std::size_t colon = name.find(':');
  const std::string prefix(colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon));
  // For "dd:PreferredLanguage" the prefix is "dd" and the attribute sought is "xmlns:dd"; without
  // a prefix it is the default declaration, "xmlns".
  const std::string attributeName = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  // Going outwards from the element makes the nearest declaration win. The loop ends at the
  // document node, which is not an element.
  for (pugi::xml_node node = element; node.type() == pugi::node_element; node = node.parent()) {
    if (const pugi::xml_attribute declaration = node.attribute(attributeName.c_str())) {
      return ExpandedName{declaration.value(), std::string(colon == std::string_view::npos ? name : name.substr(colon + 1))};
    }
  }
  if (prefix.empty()) {
    return ExpandedName{"", std::string(name)};
  }
  return std::nullopt;
}

// The rule for an element under the parent's rule, or -1.
int FindRule(const ExpandedName& name, int parent, std::string_view ddNamespace) {
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    const ElementRule& rule = kRules[i];
    // The table holds the usual dd name; the caller's name stands in for it, so documents with
    // another dd namespace match the same rules.
    const std::string_view namespaceName = rule.namespaceName == xmlns::kDd ? ddNamespace : rule.namespaceName;
    if (rule.parent == parent && namespaceName == name.namespaceName && rule.localName == name.localName) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

class SettingsReader {
 public:
  SettingsReader(std::string& error, std::string_view ddNamespace) : error_(error), ddNamespace_(ddNamespace) {}

  bool ReadRoot(pugi::xml_node root) {
    const auto name = root ? Expand(root) : std::nullopt;
    if (!name || FindRule(*name, -1, ddNamespace_) != kRoot) {
      error_ = fmt::format("root <{}> is not a declared prdcfgdyn:ProductConfigDyn", root ? root.name() : "");
      return false;
    }
    if (!ReadChildren(root, kRoot)) {
      return false;
    }
    // ReadChildren has counted the elements below the root by now. The values themselves may all
    // be missing, but not this group.
    if (seen_[kSettings] == 0) {
      error_ = "no prdcfgdyn:ProductSettings";
      return false;
    }
    return true;
  }

  SettingsChange& Change() { return change_; }

 private:
  // The recursion goes no deeper than the table: no rule has a value element as its parent, so a
  // child element inside one is refused.
  bool ReadChildren(pugi::xml_node parent, int parentRule) {
    for (pugi::xml_node element : parent.children()) {
      if (element.type() != pugi::node_element) {
        continue;
      }
      const auto name = Expand(element);
      if (!name) {
        error_ = fmt::format("undeclared namespace prefix in <{}>", element.name());
        return false;
      }
      const int rule = FindRule(*name, parentRule, ddNamespace_);
      if (rule < 0) {
        error_ = fmt::format("unexpected element <{}> in <{}>", element.name(), parent.name());
        return false;
      }
      // Counted over the whole document: a second PreferredLanguage brings seen_[4] to 2 and is
      // refused, and so is a second ProductLanguage group. ProductFeatures may repeat, one feature
      // each.
      if (++seen_[rule] > 1 && kRules[rule].slot != Slot::kFeature) {
        error_ = fmt::format("more than one <{}>", element.name());
        return false;
      }
      if (!Take(element, kRules[rule].slot) || !ReadChildren(element, rule)) {
        return false;
      }
    }
    return true;
  }

  bool Take(pugi::xml_node element, Slot slot) {
    const std::string text = element.text().get();
    // Features are taken as they come, even empty; the empty check below is for language and
    // country.
    if (slot == Slot::kFeature) {
      change_.features.push_back(text);
      return true;
    }
    std::optional<std::string>* target = slot == Slot::kLanguage            ? &change_.language
                                         : slot == Slot::kLanguageAtRestart ? &change_.languageAtRestart
                                         : slot == Slot::kCountry           ? &change_.country
                                         : slot == Slot::kCountryAtRestart  ? &change_.countryAtRestart
                                                                            : nullptr;
    // A grouping element has no slot, and its own text is ignored.
    if (target == nullptr) {
      return true;
    }
    if (text.empty()) {
      error_ = fmt::format("empty <{}>", element.name());
      return false;
    }
    *target = text;
    return true;
  }

  std::string& error_;
  // A view, like the error reference above: the caller's strings must outlive the reader.
  std::string_view ddNamespace_;
  SettingsChange change_;
  std::array<int, kRules.size()> seen_{};
};

}  // namespace

std::optional<SettingsChange> ParseSettingsDocument(std::string_view body, std::string& error,
                                                    std::string_view ddNamespace) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size(), pugi::parse_default);
  if (!parsed) {
    error = fmt::format("not well-formed at byte {}: {}", parsed.offset, parsed.description());
    return std::nullopt;
  }
  SettingsReader reader(error, ddNamespace);
  if (!reader.ReadRoot(document.document_element())) {
    return std::nullopt;
  }
  // Change returns a reference, so the move takes the strings out of the reader, which ends here,
  // instead of copying them.
  return std::move(reader.Change());
}

}  // namespace printer_sim
