#pragma once
// The four documents the printer's web server serves, generated from its
// state in the shape the printer writes them: XML declaration, namespace
// declarations on the root, indentation, and elements the updater does not
// read (versions, serial number, trays) around the ones it does.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tools/printer-sim/PrinterFaults.h"
#include "tools/printer-sim/PrinterState.h"

namespace printer_sim {

enum class DeviceDocument { kProductStatusDyn, kProductConfigDyn, kProductConfigCap, kMediaDyn };

inline constexpr std::array kAllDocuments{DeviceDocument::kProductStatusDyn, DeviceDocument::kProductConfigDyn,
                                          DeviceDocument::kProductConfigCap, DeviceDocument::kMediaDyn};

// The namespace names the printer declares for its prefixes.
namespace xmlns {
inline constexpr std::string_view kDd = "http://www.corvane.com/schemas/device/datatypes/2014/06/10";
inline constexpr std::string_view kPsdyn = "http://www.corvane.com/schemas/device/productstatusdyn/2015/03/20";
inline constexpr std::string_view kPscat = "http://www.corvane.com/schemas/device/statuscategories/2015/03/20";
inline constexpr std::string_view kPrdcfgdyn = "http://www.corvane.com/schemas/device/productconfigdyn/2016/01/22";
inline constexpr std::string_view kPrdcfgcap = "http://www.corvane.com/schemas/device/productconfigcap/2016/01/22";
inline constexpr std::string_view kMediadyn = "http://www.corvane.com/schemas/device/mediadyn/2014/11/05";
}  // namespace xmlns

// "ProductStatusDyn.xml" and so on.
std::string_view DocumentFileName(DeviceDocument document);

// The document served at a path such as "/DevMgmt/MediaDyn.xml".
std::optional<DeviceDocument> DocumentForPath(std::string_view path);

// How the printer writes its documents, beyond what they say: the faults
// that change the documents' text.
struct DocumentStyle {
  bool percent = false;            // a '%' ends the make and model
  bool childNamespaces = false;    // dd declared on the configuration's children instead of its root
  bool controlCharacters = false;  // a tab, LF and CR in a root attribute and a feature of the configuration
  bool latin1 = false;             // ISO-8859-1, as the declaration says
  bool percentNamespace = false;   // the dd namespace name has "%20" in it
};

DocumentStyle StyleOf(const FaultSet& faults);

// The namespace name of dd in documents of that style.
std::string DdNamespace(const DocumentStyle& style);

// The value of the root attribute and the feature that control-characters
// adds, as the printer means them.
inline constexpr std::string_view kControlCharacterText = "a\tb\nc\rd";

// statusWord is what the status document reports (the state's status list
// is not consumed here).
std::string RenderDocument(DeviceDocument document, const PrinterState& state, std::string_view statusWord,
                           const DocumentStyle& style);

}  // namespace printer_sim
