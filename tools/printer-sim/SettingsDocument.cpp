#include "tools/printer-sim/SettingsDocument.h"

#include <fmt/format.h>

#include <pugixml.hpp>

#include "tools/printer-sim/PrinterDocuments.h"

namespace printer_sim {
namespace {

struct ExpandedName {
  std::string namespaceName;
  std::string localName;
};

// Resolves the element's prefix through the declarations on it and its
// ancestors; nothing when the prefix is not declared.
std::optional<ExpandedName> Expand(pugi::xml_node element) {
  const std::string_view name = element.name();
  const std::size_t colon = name.find(':');
  const std::string prefix(colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon));
  const std::string attributeName = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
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

bool Is(const ExpandedName& name, std::string_view namespaceName, std::string_view localName) {
  return name.namespaceName == namespaceName && name.localName == localName;
}

// Walks the elements below root, filling the change; false with error set
// on an undeclared prefix.
bool Collect(pugi::xml_node parent, SettingsChange& change, std::string& error) {
  for (pugi::xml_node element : parent.children()) {
    if (element.type() != pugi::node_element) {
      continue;
    }
    const auto name = Expand(element);
    if (!name) {
      error = fmt::format("undeclared namespace prefix in <{}>", element.name());
      return false;
    }
    const std::string text = element.text().get();
    if (Is(*name, xmlns::kDd, "PreferredLanguage")) {
      change.language = text;
    } else if (Is(*name, xmlns::kPrdcfgdyn, "CountryAndRegionNameNoReboot")) {
      change.country = text;
    } else if (Is(*name, xmlns::kDd, "ColdResetLanguageReboot")) {
      change.languageAtRestart = text;
    } else if (Is(*name, xmlns::kPrdcfgdyn, "CountryAndRegionNameReboot")) {
      change.countryAtRestart = text;
    } else if (Is(*name, xmlns::kDd, "ProductFeatures")) {
      change.features.push_back(text);
    }
    if (!Collect(element, change, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SettingsChange> ParseSettingsDocument(std::string_view body, std::string& error) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size(), pugi::parse_default);
  if (!parsed) {
    error = fmt::format("not well-formed at byte {}: {}", parsed.offset, parsed.description());
    return std::nullopt;
  }
  const pugi::xml_node root = document.document_element();
  const auto rootName = root ? Expand(root) : std::nullopt;
  if (!rootName || !Is(*rootName, xmlns::kPrdcfgdyn, "ProductConfigDyn")) {
    error = fmt::format("root <{}> is not a declared prdcfgdyn:ProductConfigDyn", root ? root.name() : "");
    return std::nullopt;
  }
  SettingsChange change;
  if (!Collect(root, change, error)) {
    return std::nullopt;
  }
  return change;
}

}  // namespace printer_sim
