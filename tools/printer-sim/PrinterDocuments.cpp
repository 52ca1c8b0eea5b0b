/*
 * Turns the printer's state into the XML text of a device document, and maps request paths to
 * documents. RenderDocument picks a builder, the builder starts its tree with StartDocument and
 * fills it through the Add helpers, and the tree is saved as UTF-8 before string passes write
 * references and change the encoding. StyleOf reduces the faults to the style handed through these
 * steps, so declaration, namespaces and bytes of one answer agree. DdNamespace supplies the dd
 * name both for writing documents and for reading settings.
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

// For the prefix dd the name given here is not used; StartDocument puts in the one the style asks
// for.
struct NamespaceDeclaration {
  const char* prefix;
  std::string_view name;
};

// The view is copied into a string because pugixml needs a terminating zero; text with a zero byte
// inside would end there. Escaping is left to pugixml when it saves, so callers pass plain text.
pugi::xml_node AddText(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node child = parent.append_child(name);
  child.text().set(std::string(text).c_str());
  return child;
}

// Items become siblings of the same name, in list order. An empty list adds nothing, but the
// parent element that the caller created remains.
void AddList(pugi::xml_node parent, const char* name, const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    AddText(parent, name, item);
  }
}

void AddVersion(pugi::xml_node parent, std::string_view revision, std::string_view date) {
  pugi::xml_node version = parent.append_child("dd:Version");
  AddText(version, "dd:Revision", revision);
  AddText(version, "dd:Date", date);
}

// The declaration, a comment as the printer writes one, and the root with
// its namespace declarations and schema location.
pugi::xml_node StartDocument(pugi::xml_document& document, const char* rootName,
                             std::initializer_list<NamespaceDeclaration> namespaces, std::string_view schemaFile,
                             const DocumentStyle& style) {
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  // This only announces the encoding. The bytes are converted at the end of RenderDocument under
  // the same flag, and the two must agree.
  declaration.append_attribute("encoding") = style.latin1 ? "ISO-8859-1" : "UTF-8";
  document.append_child(pugi::node_comment).set_value(" Corvane embedded web server, device management ");
  pugi::xml_node root = document.append_child(rootName);
  for (const NamespaceDeclaration& ns : namespaces) {
    const std::string name = std::string(ns.prefix) == "dd" ? DdNamespace(style) : std::string(ns.name);
    root.append_attribute((std::string("xmlns:") + ns.prefix).c_str()) = name.c_str();
  }
  root.append_attribute("xmlns:xsi") = std::string(kSchemaInstance).c_str();
  // The first namespace in the list is paired with the schema file, so the list must not be empty
  // and the document's own namespace must come first.
  const std::string schemaLocation = std::string(namespaces.begin()->name) + " ../schemas/" + std::string(schemaFile);
  root.append_attribute("xsi:schemaLocation") = schemaLocation.c_str();
  return root;
}

// A word without a text of its own is shown as it is, so any status word can be rendered.
std::string StatusText(std::string_view statusWord) {
  if (statusWord == "ready") return "Ready";
  if (statusWord == "calibrating") return "Calibrating...";
  if (statusWord == "processing") return "Processing...";
  if (statusWord == "genericProductPrompt") return "Select language and country";
  return std::string(statusWord);
}

// Turns "2026-01-01" into "20260101", the form used in the firmware revision.
std::string DateDigits(std::string_view date) {
  std::string digits;
  for (char c : date) {
    if (c != '-') {
      digits += c;
    }
  }
  return digits;
}

// The status word comes as an argument, not from a state, because reading it may use it up; the
// category and the readable text are both made from that one word.
void BuildStatus(pugi::xml_document& document, std::string_view statusWord, const DocumentStyle& style) {
  pugi::xml_node root = StartDocument(
      document, "psdyn:ProductStatusDyn",
      {{"psdyn", xmlns::kPsdyn}, {"dd", xmlns::kDd}, {"pscat", xmlns::kPscat}}, "ProductStatusDyn.xsd", style);
  AddVersion(root, "STATUS-DYN.1.8", "2015-03-20");
  pugi::xml_node status = root.append_child("psdyn:Status");
  AddText(status, "pscat:StatusCategory", statusWord);
  AddText(status, "psdyn:LocString", StatusText(statusWord));
  pugi::xml_node alerts = root.append_child("psdyn:AlertTable");
  AddText(alerts, "dd:ModificationNumber", "4");
}

void BuildConfig(pugi::xml_document& document, const PrinterState& state, const DocumentStyle& style) {
  pugi::xml_node root;
  if (style.childNamespaces) {
    // dd is declared where it is used, on each child of the root.
    root = StartDocument(document, "prdcfgdyn:ProductConfigDyn", {{"prdcfgdyn", xmlns::kPrdcfgdyn}},
                         "ProductConfigDyn.xsd", style);
  } else {
    root = StartDocument(document, "prdcfgdyn:ProductConfigDyn",
                         {{"prdcfgdyn", xmlns::kPrdcfgdyn}, {"dd", xmlns::kDd}}, "ProductConfigDyn.xsd", style);
  }
  if (style.controlCharacters) root.append_attribute("note") = std::string(kControlCharacterText).c_str();
  // The node is a light handle, so the attribute set through this copy lands in the tree, and
  // returning it lets the call wrap append_child.
  const auto declareDd = [&](pugi::xml_node child) {
    if (style.childNamespaces) child.append_attribute("xmlns:dd") = DdNamespace(style).c_str();
    return child;
  };
  // With child namespaces the root does not declare dd, and a version block directly below it
  // would use an unbound prefix, so it is left out.
  if (!style.childNamespaces) AddVersion(root, "CONFIG-DYN.2.3", "2016-01-22");
  pugi::xml_node information = declareDd(root.append_child("prdcfgdyn:ProductInformation"));
  AddText(information, "dd:MakeAndModel", style.percent ? state.makeAndModel + " 100%" : state.makeAndModel);
  AddText(information, "dd:Description", "Inkjet multifunction printer");
  AddText(information, "dd:ProductNumber", "B5X21A");
  AddText(information, "dd:SerialNumber", state.serialNumber);
  // Revision and date both come from firmwareDate and so cannot disagree: "2026-01-01" gives
  // "BRV5FW_20260101".
  AddVersion(information, "BRV5FW_" + DateDigits(state.firmwareDate), state.firmwareDate);
  // These are the languages available now; the capabilities document lists the supported ones from
  // a separate field.
  AddList(information.append_child("dd:AvailableLanguages"), "dd:Language", state.availableLanguages);

  pugi::xml_node settings = declareDd(root.append_child("prdcfgdyn:ProductSettings"));
  pugi::xml_node language = settings.append_child("prdcfgdyn:ProductLanguage");
  AddText(language, "dd:DeviceLanguage", state.language);
  AddText(settings, "prdcfgdyn:CountryAndRegionName", state.country);
  pugi::xml_node features = settings.append_child("dd:EnabledFeatures");
  AddList(features, "dd:ProductFeatures", state.enabledFeatures);
  // Added after the real features, so the control characters occur in element text as well as in
  // the root's attribute.
  if (style.controlCharacters) AddText(features, "dd:ProductFeatures", kControlCharacterText);
  pugi::xml_node powerSave = settings.append_child("prdcfgdyn:PowerSave");
  AddText(powerSave, "dd:SleepTimeout", "5");
}

void BuildCapabilities(pugi::xml_document& document, const PrinterState& state, const DocumentStyle& style) {
  pugi::xml_node root = StartDocument(
      document, "prdcfgcap:ProductConfigCap",
      {{"prdcfgcap", xmlns::kPrdcfgcap}, {"prdcfgdyn", xmlns::kPrdcfgdyn}, {"dd", xmlns::kDd}},
      "ProductConfigCap.xsd", style);
  AddVersion(root, "CONFIG-CAP.2.3", "2016-01-22");
  pugi::xml_node capabilities = root.append_child("prdcfgcap:ProductSettingsCap");
  AddList(capabilities.append_child("prdcfgcap:LanguageSupport"), "dd:Language", state.supportedLanguages);
  // The country elements carry the prdcfgdyn prefix, which is why this document declares that
  // namespace next to its own.
  AddList(capabilities.append_child("prdcfgcap:CountryAndRegionNameSupport"), "prdcfgdyn:CountryAndRegionName",
          state.supportedCountries);
  pugi::xml_node powerSave = capabilities.append_child("prdcfgcap:PowerSaveSupport");
  for (const char* minutes : {"1", "5", "15", "30"}) {
    AddText(powerSave, "dd:SleepTimeout", minutes);
  }
}

// The name dd:MediaSizeName occurs twice, for the default size under the root and for the tray's
// size under LoadedMedia, so a reader has to tell them apart by their parent.
void BuildMedia(pugi::xml_document& document, const PrinterState& state, const DocumentStyle& style) {
  pugi::xml_node root = StartDocument(document, "mediadyn:MediaDyn", {{"mediadyn", xmlns::kMediadyn}, {"dd", xmlns::kDd}},
                                      "MediaDyn.xsd", style);
  AddVersion(root, "MEDIA-DYN.1.4", "2014-11-05");
  AddText(root, "dd:MediaSizeName", state.defaultMediaSize);
  pugi::xml_node tray = root.append_child("mediadyn:MediaSources").append_child("mediadyn:MediaSource");
  AddText(tray, "dd:MediaSourceId", "Tray1");
  pugi::xml_node loaded = tray.append_child("mediadyn:LoadedMedia");
  AddText(loaded, "dd:MediaSizeName", state.trayMediaSize);
  AddText(loaded, "dd:MediaType", "Plain");
  AddText(tray, "dd:MediaSourceStatus", "ready");
}

// Tab, line feed and carriage return as references: written raw, a reader
// would make blanks or line feeds of them.
std::string WithControlCharacterReferences(std::string text) {
  // Works on the saved text, because an ampersand put into the tree would be escaped by pugixml.
  // The layout is indented with blanks, so a tab found here belongs to a value. Line feeds pass
  // through, since the layout itself is made of them.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\t') {
      out += "&#9;";
    } else if (c == '\r') {
      out += "&#13;";
    } else {
      out += c;
    }
  }
  return out;
}

// UTF-8 text as ISO-8859-1; a character beyond it becomes a reference (the
// printer's text and markup names are ASCII, so it is never in a name).
std::string Latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length, so the input has to be valid UTF-8. The bytes C3 A9
    // have length 2: the mask 0x1F leaves 3, and the next byte makes it 0xE9, written as one byte.
    // E2 82 AC gives 0x20AC, which is beyond the range and becomes a reference to 8364.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
    // The second condition keeps a sequence cut off at the end of the text from being read past
    // it.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (code < 0x100) {
      out += static_cast<char>(code);
    } else {
      out += "&#" + std::to_string(code) + ";";
    }
    i += length;
  }
  return out;
}

}  // namespace

// Takes over only the faults that change the text of a document; those that change delivery or
// headers are left to the request handler.
DocumentStyle StyleOf(const FaultSet& faults) {
  DocumentStyle style;
  style.percent = faults.Has(PrinterFault::kPercent);
  style.childNamespaces = faults.Has(PrinterFault::kChildNamespaces);
  style.controlCharacters = faults.Has(PrinterFault::kControlCharacters);
  style.latin1 = faults.Has(PrinterFault::kLatin1);
  style.percentNamespace = faults.Has(PrinterFault::kPercentNamespace);
  return style;
}

// The percent sign is a literal part of the name. The settings parser is given this result too, so
// a change here affects what a PUT must contain.
std::string DdNamespace(const DocumentStyle& style) {
  return std::string(xmlns::kDd) + (style.percentNamespace ? "/dd%20v2" : "");
}

// A new document needs a case here as well as a place in kAllDocuments: with the empty name
// returned at the end it would match the bare path "/DevMgmt/".
std::string_view DocumentFileName(DeviceDocument document) {
  switch (document) {
    case DeviceDocument::kProductStatusDyn: return "ProductStatusDyn.xml";
    case DeviceDocument::kProductConfigDyn: return "ProductConfigDyn.xml";
    case DeviceDocument::kProductConfigCap: return "ProductConfigCap.xml";
    case DeviceDocument::kMediaDyn: return "MediaDyn.xml";
  }
  return {};
}

// The rest of the path must equal a file name exactly, including case, so a query has to be
// removed before the call.
std::optional<DeviceDocument> DocumentForPath(std::string_view path) {
  if (!path.starts_with(kDevMgmtPrefix)) {
    return std::nullopt;
  }
  path.remove_prefix(kDevMgmtPrefix.size());
  for (DeviceDocument document : kAllDocuments) {
    if (DocumentFileName(document) == path) {
      return document;
    }
  }
  return std::nullopt;
}

// The status word matters only to the status document, and the state only to the other three.
std::string RenderDocument(DeviceDocument document, const PrinterState& state, std::string_view statusWord,
                           const DocumentStyle& style) {
  pugi::xml_document xml;
  switch (document) {
    case DeviceDocument::kProductStatusDyn: BuildStatus(xml, statusWord, style); break;
    case DeviceDocument::kProductConfigDyn: BuildConfig(xml, state, style); break;
    case DeviceDocument::kProductConfigCap: BuildCapabilities(xml, state, style); break;
    case DeviceDocument::kMediaDyn: BuildMedia(xml, state, style); break;
  }
  std::ostringstream out;
  // pugixml writes a line feed in an attribute as a reference, tabs and
  // carriage returns as they are.
  xml.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  // References are plain ASCII and pass through Latin1 unchanged. That conversion comes last
  // because it reads UTF-8, which is why the tree is saved as UTF-8 even when the declaration
  // announces ISO-8859-1.
  std::string text = style.controlCharacters ? WithControlCharacterReferences(out.str()) : out.str();
  return style.latin1 ? Latin1(text) : text;
}

}  // namespace printer_sim
