#pragma once
// Starts the printer simulator on 127.0.0.2 with ports the system picks,
// and talks HTTP to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/printer-sim/PrinterSimProcess.h"
#include "tests/support/printer-sim/SimConnection.h"

namespace printer_sim_test {

using test_support::PrinterSimProcess;
using test_support::SimConnection;
using test_support::SimEndpoint;
using namespace std::chrono_literals;

inline constexpr const char* kAddress = "127.0.0.2";
inline constexpr const char* kConfigPath = "/DevMgmt/ProductConfigDyn.xml";
inline constexpr const char* kStatusPath = "/DevMgmt/ProductStatusDyn.xml";

struct HttpAnswer {
  int status = 0;  // 0: no answer
  std::string contentType;
  std::string body;
};

std::filesystem::path PrinterData(std::string_view name);

// The simulator on kAddress with the named state file of the test data,
// fast programming and restarts, and any extra arguments.
std::unique_ptr<PrinterSimProcess> StartSim(std::string_view stateName, std::vector<std::string> extra = {});

HttpAnswer HttpGet(const SimEndpoint& endpoint, const std::string& path);
HttpAnswer HttpPut(const SimEndpoint& endpoint, const std::string& path, const std::string& body);

// The text of the first node the XPath selects (prefixed names as written),
// or nothing when the document does not parse or the node is missing.
std::optional<std::string> TextAt(const std::string& xml, const char* xpath);
std::size_t CountAt(const std::string& xml, const char* xpath);

// A settings document as the updater writes it: the printer's root
// attributes repeated, then the language and country elements.
std::string SettingsDocument(const std::string& configDocument, std::string_view languageElement,
                             std::string_view language, std::string_view countryElement, std::string_view country);

// Sends bytes as one raw job and closes the sending side.
bool SendJob(const SimEndpoint& endpoint, std::string_view bytes);

}  // namespace printer_sim_test
