/*
 * Builds the printer's device management documents as XML with pugixml and finds the one a request
 * path means. DocumentForPath turns the path into a DeviceDocument; RenderDocument then picks the
 * builder for it and returns the finished text. The builders share StartDocument for the head and
 * root element, and add their content through AddText, AddList and AddVersion. Nothing is kept
 * between calls: a rendering starts from an empty document and only reads the state passed in.
 */
#include "tools/printer-sim/PrinterDocuments.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace printer_sim {
namespace {

constexpr std::string_view kDevMgmtPrefix = "/DevMgmt/";
constexpr std::string_view kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// The prefix is given bare, as in dd; StartDocument puts xmlns: in front of it.
struct NamespaceDeclaration {
  const char* prefix;
  std::string_view name;
};

pugi::xml_node AddText(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node child = parent.append_child(name);
  // The copy gives pugixml the terminated string it needs, which a string_view does not promise.
  // Characters such as & and < can be passed as they are, since pugixml escapes them on saving.
  child.text().set(std::string(text).c_str());
  return child;
}

// Puts one element per item directly under the parent, in list order. An empty list adds nothing,
// which leaves the parent as an empty element.
void AddList(pugi::xml_node parent, const char* name, const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    AddText(parent, name, item);
  }
}

// Serves two purposes: the version of the document itself under its root, and the firmware version
// in BuildConfig.
void AddVersion(pugi::xml_node parent, std::string_view revision, std::string_view date) {
  pugi::xml_node version = parent.append_child("dd:Version");
  AddText(version, "dd:Revision", revision);
  AddText(version, "dd:Date", date);
}

// The declaration, a comment as the printer writes one, and the root with
// its namespace declarations and schema location.
pugi::xml_node StartDocument(pugi::xml_document& document, const char* rootName,
                             std::initializer_list<NamespaceDeclaration> namespaces, std::string_view schemaFile) {
  // Nodes are written in the order they are appended, so the declaration has to be added before
  // the comment and the root.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  document.append_child(pugi::node_comment).set_value(" Corvane embedded web server, device management ");
  pugi::xml_node root = document.append_child(rootName);
  for (const NamespaceDeclaration& ns : namespaces) {
    // The strings built here end with the statement, which is enough because pugixml keeps its own
    // copies of names and values.
    root.append_attribute((std::string("xmlns:") + ns.prefix).c_str()) = std::string(ns.name).c_str();
  }
  root.append_attribute("xmlns:xsi") = std::string(kSchemaInstance).c_str();
  // Takes the first declaration as the document's own namespace, so a builder must list that one
  // first and may not pass an empty list. The value is that namespace, a blank, and a path such as
  // ../schemas/MediaDyn.xsd.
  const std::string schemaLocation = std::string(namespaces.begin()->name) + " ../schemas/" + std::string(schemaFile);
  root.append_attribute("xsi:schemaLocation") = schemaLocation.c_str();
  return root;
}

std::string StatusText(std::string_view statusWord) {
  if (statusWord == "ready") return "Ready";
  if (statusWord == "calibrating") return "Calibrating...";
  if (statusWord == "processing") return "Processing...";
  if (statusWord == "genericProductPrompt") return "Select language and country";
  // A word without a text of its own is shown as it is, so an unlisted status word still gives a
  // filled element.
  return std::string(statusWord);
}

// Turns the result of DatecodeToDate back into digits: 2026-01-01 becomes 20260101. Only hyphens
// are dropped, so a text without them comes back unchanged.
std::string DateDigits(std::string_view date) {
  std::string digits;
  for (char c : date) {
    if (c != '-') {
      digits += c;
    }
  }
  return digits;
}

void BuildStatus(pugi::xml_document& document, std::string_view statusWord) {
  pugi::xml_node root = StartDocument(
      document, "psdyn:ProductStatusDyn",
      {{"psdyn", xmlns::kPsdyn}, {"dd", xmlns::kDd}, {"pscat", xmlns::kPscat}}, "ProductStatusDyn.xsd");
  AddVersion(root, "STATUS-DYN.1.8", "2015-03-20");
  pugi::xml_node status = root.append_child("psdyn:Status");
  // The same word goes out twice, raw in the category and through StatusText as readable text:
  // processing stands beside "Processing...".
  AddText(status, "pscat:StatusCategory", statusWord);
  AddText(status, "psdyn:LocString", StatusText(statusWord));
  pugi::xml_node alerts = root.append_child("psdyn:AlertTable");
  AddText(alerts, "dd:ModificationNumber", "4");
}

void BuildConfig(pugi::xml_document& document, const PrinterState& state, bool withPercent) {
  pugi::xml_node root =
      StartDocument(document, "prdcfgdyn:ProductConfigDyn", {{"prdcfgdyn", xmlns::kPrdcfgdyn}, {"dd", xmlns::kDd}},
                    "ProductConfigDyn.xsd");
  AddVersion(root, "CONFIG-DYN.2.3", "2016-01-22");
  pugi::xml_node information = root.append_child("prdcfgdyn:ProductInformation");
  // The suffix goes into a new string, so the model name in the state stays as it is.
  AddText(information, "dd:MakeAndModel", withPercent ? state.makeAndModel + " 100%" : state.makeAndModel);
  AddText(information, "dd:Description", "Inkjet multifunction printer");
  AddText(information, "dd:ProductNumber", "B5X21A");
  AddText(information, "dd:SerialNumber", state.serialNumber);
  // Revision and date come from the same field and so agree: 2026-01-01 gives BRV5FW_20260101 next
  // to 2026-01-01.
  AddVersion(information, "BRV5FW_" + DateDigits(state.firmwareDate), state.firmwareDate);
  // The surrounding element is appended before the list is looked at, so it is there even when no
  // language is available.
  AddList(information.append_child("dd:AvailableLanguages"), "dd:Language", state.availableLanguages);

  pugi::xml_node settings = root.append_child("prdcfgdyn:ProductSettings");
  pugi::xml_node language = settings.append_child("prdcfgdyn:ProductLanguage");
  // This is the language in force; a pending one does not show here until FinishRestart has taken
  // it over.
  AddText(language, "dd:DeviceLanguage", state.language);
  AddText(settings, "prdcfgdyn:CountryAndRegionName", state.country);
  AddList(settings.append_child("dd:EnabledFeatures"), "dd:ProductFeatures", state.enabledFeatures);
  pugi::xml_node powerSave = settings.append_child("prdcfgdyn:PowerSave");
  AddText(powerSave, "dd:SleepTimeout", "5");
}

void BuildCapabilities(pugi::xml_document& document, const PrinterState& state) {
  pugi::xml_node root = StartDocument(
      document, "prdcfgcap:ProductConfigCap",
      {{"prdcfgcap", xmlns::kPrdcfgcap}, {"prdcfgdyn", xmlns::kPrdcfgdyn}, {"dd", xmlns::kDd}},
      "ProductConfigCap.xsd");
  AddVersion(root, "CONFIG-CAP.2.3", "2016-01-22");
  pugi::xml_node capabilities = root.append_child("prdcfgcap:ProductSettingsCap");
  // ApplySettings checks against these same two lists. An empty one lets any value pass there, but
  // gives an empty element here.
  AddList(capabilities.append_child("prdcfgcap:LanguageSupport"), "dd:Language", state.supportedLanguages);
  AddList(capabilities.append_child("prdcfgcap:CountryAndRegionNameSupport"), "prdcfgdyn:CountryAndRegionName",
          state.supportedCountries);
  pugi::xml_node powerSave = capabilities.append_child("prdcfgcap:PowerSaveSupport");
  // Has to contain 5, the timeout that BuildConfig reports as the current one.
  for (const char* minutes : {"1", "5", "15", "30"}) {
    AddText(powerSave, "dd:SleepTimeout", minutes);
  }
}

void BuildMedia(pugi::xml_document& document, const PrinterState& state) {
  pugi::xml_node root = StartDocument(document, "mediadyn:MediaDyn", {{"mediadyn", xmlns::kMediadyn}, {"dd", xmlns::kDd}},
                                      "MediaDyn.xsd");
  AddVersion(root, "MEDIA-DYN.1.4", "2014-11-05");
  AddText(root, "dd:MediaSizeName", state.defaultMediaSize);
  pugi::xml_node tray = root.append_child("mediadyn:MediaSources").append_child("mediadyn:MediaSource");
  AddText(tray, "dd:MediaSourceId", "Tray1");
  pugi::xml_node loaded = tray.append_child("mediadyn:LoadedMedia");
  // The loaded size has its own field, apart from the default size above, so the two can differ.
  AddText(loaded, "dd:MediaSizeName", state.trayMediaSize);
  AddText(loaded, "dd:MediaType", "Plain");
  AddText(tray, "dd:MediaSourceStatus", "ready");
}

}  // namespace

// DocumentForPath compares paths with these names, so changing one also changes the path under
// which its document is found.
std::string_view DocumentFileName(DeviceDocument document) {
  switch (document) {
    case DeviceDocument::kProductStatusDyn: return "ProductStatusDyn.xml";
    case DeviceDocument::kProductConfigDyn: return "ProductConfigDyn.xml";
    case DeviceDocument::kProductConfigCap: return "ProductConfigCap.xml";
    case DeviceDocument::kMediaDyn: return "MediaDyn.xml";
  }
  return {};
}

std::optional<DeviceDocument> DocumentForPath(std::string_view path) {
  if (!path.starts_with(kDevMgmtPrefix)) {
    return std::nullopt;
  }
  // What is left must equal a file name exactly: /DevMgmt/MediaDyn.xml gives kMediaDyn, while
  // other letter case or a query after the name gives nothing.
  path.remove_prefix(kDevMgmtPrefix.size());
  for (DeviceDocument document : kAllDocuments) {
    if (DocumentFileName(document) == path) {
      return document;
    }
  }
  return std::nullopt;
}

// The status word matters only for the status document and withPercent only for the configuration
// document; the other builders are not given them.
std::string RenderDocument(DeviceDocument document, const PrinterState& state, std::string_view statusWord,
                           bool withPercent) {
  pugi::xml_document xml;
  switch (document) {
    case DeviceDocument::kProductStatusDyn: BuildStatus(xml, statusWord); break;
    case DeviceDocument::kProductConfigDyn: BuildConfig(xml, state, withPercent); break;
    case DeviceDocument::kProductConfigCap: BuildCapabilities(xml, state); break;
    case DeviceDocument::kMediaDyn: BuildMedia(xml, state); break;
  }
  std::ostringstream out;
  // StartDocument has already added a declaration node, so pugixml does not write a default one of
  // its own.
  xml.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

}  // namespace printer_sim
