/*
 * Starts simulator processes from stored state files and gives the tests short calls to talk to
 * them over HTTP or as raw jobs. Each HTTP call builds its own client, sends one request and turns
 * the result into a plain answer, with status 0 standing for no answer. The XML helpers parse the
 * returned bodies again on each call, so the functions here keep no state between them.
 * SettingsDocument closes the loop by turning a fetched configuration into the body of the next
 * PUT.
 */
#include "tests/integration/printer_sim/SimTestFixture.h"

#include <httplib.h>

#include <pugixml.hpp>

namespace printer_sim_test {
namespace {

// The limits keep a test from hanging on a silent printer: two seconds to connect and five for a
// read to wait.
std::unique_ptr<httplib::Client> Client(const SimEndpoint& endpoint) {
  auto client = std::make_unique<httplib::Client>(endpoint.address, endpoint.port);
  client->set_connection_timeout(2s);
  client->set_read_timeout(5s);
  return client;
}

HttpAnswer ToAnswer(const httplib::Result& result) {
  // A false result means that the exchange itself failed, for example a refused connection. An
  // error status such as 401 is still a result and keeps its body.
  if (!result) {
    return {};
  }
  return {result->status, result->get_header_value("Content-Type"), result->body};
}

}  // namespace

std::filesystem::path PrinterData(std::string_view name) {
  return std::filesystem::path(TEST_DATA_DIR) / "printer" / name;
}

// Port 0 lets the system choose, so simulators can run side by side; tests get the real ports from
// the process object.
std::unique_ptr<PrinterSimProcess> StartSim(std::string_view stateName, std::vector<std::string> extra) {
  std::vector<std::string> arguments{"--state",        PrinterData(std::string(stateName) + ".state").string(),
                                     "--address",      kAddress,
                                     "--http-port",    "0",
                                     "--raw-port",     "0",
                                     "--usb-port",     "0",
                                     "--program-seconds", "1",
                                     "--restart-seconds", "1"};
  // Extra arguments go behind the defaults, as in --fault refuse-put.
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return std::make_unique<PrinterSimProcess>(std::move(arguments));
}

HttpAnswer HttpGet(const SimEndpoint& endpoint, const std::string& path) {
  return ToAnswer(Client(endpoint)->Get(path));
}

HttpAnswer HttpPut(const SimEndpoint& endpoint, const std::string& path, const std::string& body) {
  return ToAnswer(Client(endpoint)->Put(path, body, "text/xml"));
}

std::optional<std::string> TextAt(const std::string& xml, const char* xpath) {
  pugi::xml_document document;
  if (!document.load_string(xml.c_str())) {
    return std::nullopt;
  }
  const pugi::xpath_node node = document.select_node(xpath);
  if (!node) {
    return std::nullopt;
  }
  // An element without text gives an empty string, which stays distinct from the nothing returned
  // for a missing element.
  return std::string(node.node().text().get());
}

// Zero covers both no match and a document that does not parse.
std::size_t CountAt(const std::string& xml, const char* xpath) {
  pugi::xml_document document;
  if (!document.load_string(xml.c_str())) {
    return 0;
  }
  return document.select_nodes(xpath).size();
}

std::string SettingsDocument(const std::string& configDocument, std::string_view languageElement,
                             std::string_view language, std::string_view countryElement, std::string_view country) {
  pugi::xml_document document;
  document.load_string(configDocument.c_str());
  std::string attributes;
  // The namespace declarations are ordinary attributes to pugixml, so this loop carries them over
  // and the prefixes below stay declared.
  for (const pugi::xml_attribute attribute : document.document_element().attributes()) {
    attributes += std::string(" ") + attribute.name() + "=\"" + attribute.value() + "\"";
  }
  // The text is inserted as it stands, which is what allows one element to be nested in another:
  // PreferredLanguage with de becomes the content of ProductLanguage.
  const auto element = [](std::string_view name, std::string_view text) {
    std::string markup(1, '<');
    markup.append(name).append(">").append(text).append("</").append(name).append(">");
    return markup;
  };
  return "<prdcfgdyn:ProductConfigDyn" + attributes + "><prdcfgdyn:ProductSettings>" +
         element("prdcfgdyn:ProductLanguage", element("dd:" + std::string(languageElement), language)) +
         element("prdcfgdyn:" + std::string(countryElement), country) +
         element("dd:EnabledFeatures", element("dd:ProductFeatures", "wirelessDirect")) +
         "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
}

// The order matters: closing the sending side marks the end of the job, and only then can the
// printer finish and close. The result is false when it has not closed after the wait.
bool SendJob(const SimEndpoint& endpoint, std::string_view bytes) {
  auto connection = SimConnection::Open(endpoint);
  if (!connection || !connection->Send(bytes)) {
    return false;
  }
  connection->FinishSending();
  // The printer closes its side once it has the whole job.
  connection->ReadFor(10s);
  return connection->PeerClosed();
}

}  // namespace printer_sim_test
