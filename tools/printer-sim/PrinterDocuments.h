#pragma once
// The four documents the printer's web server serves, generated from its
// state in the shape the printer writes them: XML declaration, namespace
// declarations on the root, indentation, and elements the updater does not
// read (versions, serial number, trays) around the ones it does.
#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// statusWord is what the status document reports (the state's status list
// is not consumed here); withPercent puts a '%' into the make and model.
std::string RenderDocument(DeviceDocument document, const PrinterState& state, std::string_view statusWord,
                           bool withPercent);

}  // namespace printer_sim
