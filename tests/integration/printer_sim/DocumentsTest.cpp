// The four documents: served, well-formed, shaped as the updater reads
// them, and the same as the files of the test data.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <pugixml.hpp>

#include <set>

#include "tests/support/netns/LoopbackIPv6.h"
#include "tests/integration/printer_sim/SimTestFixture.h"
#include "tests/support/printer-sim/TestBundle.h"

namespace printer_sim_test {
namespace {

// Starts a simulator process in a named state, fetches its XML documents over HTTP and looks up
// single values in them by XPath. The parameterised test checks each listed value together with
// the type, the XML declaration, the root element and the prefixes of its document. The other
// tests cover what surrounds them: decoy elements, status sequences, unknown pages, changes
// through the control page, the stored test data, IPv6 and an orderly stop. Each test starts its
// own process, so a changed state does not reach the next test.
struct DocumentCase {
  const char* name;
  const char* path;
  const char* root;
  // An XPath from the root down, so that an element of the same name elsewhere in the document
  // cannot satisfy the check.
  const char* valuePath;
  const char* expected;
};

// Every prefix used in an element or attribute name is declared on the root.
std::set<std::string> UndeclaredPrefixes(const std::string& xml) {
  pugi::xml_document document;
  document.load_string(xml.c_str());
  const pugi::xml_node root = document.document_element();
  std::set<std::string> undeclared;
  // For dd:Date the colon is at 2, the prefix is dd, and the root must carry xmlns:dd. Names
  // without a colon pass, and so do the xmlns: attributes, which are the declarations themselves.
  // A prefix declared only on a child still counts as undeclared.
  const auto check = [&](std::string_view name) {
    const std::size_t colon = name.find(':');
    const std::string prefix(name.substr(0, colon));
    if (colon != std::string_view::npos && prefix != "xmlns" &&
        !root.attribute(("xmlns:" + prefix).c_str())) {
      undeclared.insert(prefix);
    }
  };
  for (const pugi::xpath_node& node : document.select_nodes("//*")) {
    check(node.node().name());
    for (const pugi::xml_attribute attribute : node.node().attributes()) {
      check(attribute.name());
    }
  }
  return undeclared;
}

// GoogleTest finds this by argument lookup and shows the case name in failures, in place of the
// raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* out) {
  *out << c.name;
}

class DocumentsTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentsTest, ServedWellFormedWithTheValueAtItsPath) {
  const DocumentCase& c = GetParam();
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const HttpAnswer answer = HttpGet(sim->Http(), c.path);
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.contentType, "text/xml");
  EXPECT_TRUE(answer.body.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
  pugi::xml_document document;
  // Parsing must succeed before the checks below mean anything: a body that does not parse can
  // leave no elements, and then no prefix would be reported either.
  ASSERT_TRUE(document.load_string(answer.body.c_str())) << answer.body;
  EXPECT_STREQ(document.document_element().name(), c.root);
  EXPECT_TRUE(UndeclaredPrefixes(answer.body).empty());
  EXPECT_EQ(TextAt(answer.body, c.valuePath), c.expected);
}

// The case names become part of the test names, so they use only letters, digits and underscores.
// XPath counts from 1, so [12] is the twelfth country. The media path names a direct child of the
// root and so takes the default size, not the one of a tray.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentsTest,
    testing::Values(
        DocumentCase{"status", "/DevMgmt/ProductStatusDyn.xml", "psdyn:ProductStatusDyn",
                     "/psdyn:ProductStatusDyn/psdyn:Status/pscat:StatusCategory", "ready"},
        DocumentCase{"firmware_date", "/DevMgmt/ProductConfigDyn.xml", "prdcfgdyn:ProductConfigDyn",
                     "/prdcfgdyn:ProductConfigDyn/prdcfgdyn:ProductInformation/dd:Version/dd:Date", "2024-06-03"},
        DocumentCase{"language", "/DevMgmt/ProductConfigDyn.xml", "prdcfgdyn:ProductConfigDyn",
                     "/prdcfgdyn:ProductConfigDyn/prdcfgdyn:ProductSettings/prdcfgdyn:ProductLanguage/dd:DeviceLanguage",
                     "en"},
        DocumentCase{"countries", "/DevMgmt/ProductConfigCap.xml", "prdcfgcap:ProductConfigCap",
                     "/prdcfgcap:ProductConfigCap/prdcfgcap:ProductSettingsCap/"
                     "prdcfgcap:CountryAndRegionNameSupport/prdcfgdyn:CountryAndRegionName[12]",
                     "sweden"},
        DocumentCase{"media", "/DevMgmt/MediaDyn.xml", "mediadyn:MediaDyn", "/mediadyn:MediaDyn/dd:MediaSizeName", "Letter"}),
    [](const auto& info) { return std::string(info.param.name); });

// The decoys share their element names with the wanted values. A reader that searched for any
// dd:Date could take 2016-01-22 in place of the firmware's 2024-06-03, and one that took the last
// paper size would get Legal in place of Letter.
TEST(DocumentsExtrasTest, CarryElementsTheUpdaterMustNotTake) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  // A document version date beside the firmware date.
  EXPECT_EQ(TextAt(config, "/prdcfgdyn:ProductConfigDyn/dd:Version/dd:Date"), "2016-01-22");
  const std::string media = HttpGet(sim->Http(), "/DevMgmt/MediaDyn.xml").body;
  // A tray's paper size after the default one.
  EXPECT_EQ(CountAt(media, "//dd:MediaSizeName"), 2u);
  EXPECT_EQ(TextAt(media, "//mediadyn:MediaSource//dd:MediaSizeName"), "Legal");
}

TEST(DocumentsExtrasTest, StatusListGivesOneWordPerReadAndTheLastSticks) {
  const auto sim = StartSim("calibrating-then-ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // Reading the status moves the list on by one word. The fourth read goes past the change to
  // ready and shows that the last word stays.
  for (const char* expected : {"calibrating", "calibrating", "ready", "ready"}) {
    EXPECT_EQ(TextAt(HttpGet(sim->Http(), kStatusPath).body, "//pscat:StatusCategory"), expected);
  }
}

TEST(DocumentsExtrasTest, UnknownPageIs404WithHtml) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  for (const char* path : {"/DevMgmt/Nothing.xml", "/index.html"}) {
    const HttpAnswer answer = HttpGet(sim->Http(), path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.contentType, "text/html");
    EXPECT_NE(answer.body.find("<html>"), std::string::npos);
  }
}

TEST(DocumentsExtrasTest, ControlPageChangesWhatTheDocumentsSay) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // One control text can set several keys, one to a line. The new values must show both in the
  // documents and on the state page.
  ASSERT_TRUE(sim->Control("status = processing\nenabled-features = passwordSetMode\n"));
  EXPECT_EQ(TextAt(HttpGet(sim->Http(), kStatusPath).body, "//pscat:StatusCategory"), "processing");
  EXPECT_EQ(TextAt(HttpGet(sim->Http(), kConfigPath).body, "//dd:EnabledFeatures/dd:ProductFeatures"),
            "passwordSetMode");
  EXPECT_EQ(sim->State()["enabled_features"], "passwordSetMode");
  // An unknown key and a known key with an unknown value are both turned down.
  EXPECT_FALSE(sim->Control("no_such_key = 1"));
  EXPECT_FALSE(sim->Control("fault = sideways"));
}

TEST(DocumentsExtrasTest, TestDataFoldersAreWhatTheSimulatorServes) {
  for (const char* state : {"ready", "calibrating", "processing", "generic-prompt", "password"}) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("printer-docs-" + std::string(state));
    PrinterSimProcess writer({"--state", PrinterData(std::string(state) + ".state").string(), "--write-documents",
                              folder.string()});
    // The result is a wait status, so 0 means that the process ended by itself with exit code 0.
    EXPECT_EQ(writer.Stop(), 0) << writer.Output();
    for (const char* file : {"ProductStatusDyn.xml", "ProductConfigDyn.xml", "ProductConfigCap.xml", "MediaDyn.xml"}) {
      // The files are compared byte for byte, so a change of spacing or line ends in either the
      // generator or the stored data fails the test.
      EXPECT_EQ(test_support::ReadFileBytes(folder / file), test_support::ReadFileBytes(PrinterData(state) / file))
          << state << "/" << file << " differs from the generator (regenerate with --write-documents)";
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(DocumentsExtrasTest, ListensOnIpv6Loopback) {
  if (!test_support::netns::IPv6LoopbackAvailable()) GTEST_SKIP() << test_support::netns::kNoIPv6Loopback;
  PrinterSimProcess sim({"--state", PrinterData("ready.state").string(), "--address", "::1", "--http-port", "0",
                         "--raw-port", "0", "--usb-port", "0"});
  // The helper's check does not settle whether this process can bind the address, so a failed
  // listen also skips the test. Other start failures still reach the assertion below.
  if (!sim.Ready() && sim.Output().find("cannot listen") != std::string::npos) {
    GTEST_SKIP() << "no IPv6 loopback here: " << sim.Output();
  }
  ASSERT_TRUE(sim.Ready()) << sim.Error();
  EXPECT_EQ(sim.Http().address, "::1");
  // An IPv6 address is printed in brackets, which keep its colons apart from the one before the
  // port.
  EXPECT_NE(sim.Output().find("http=[::1]:"), std::string::npos);
  EXPECT_EQ(TextAt(HttpGet(sim.Http(), kStatusPath).body, "//pscat:StatusCategory"), "ready");
}

TEST(DocumentsExtrasTest, EndsCleanlyOnSigtermAfterServing) {
  auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  EXPECT_EQ(HttpGet(sim->Http(), kStatusPath).status, 200);
  // This connection stays in scope to the end of the test, so the stop has to cope with a client
  // that has not closed.
  auto channel = SimConnection::Open(sim->Usb());
  ASSERT_TRUE(channel);
  ASSERT_TRUE(channel->Send("GET /DevMgmt/MediaDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\n\r\n"));
  EXPECT_FALSE(channel->ReadHttpAnswer(5s).empty());
  ASSERT_TRUE(SendJob(sim->Raw(), "a print job"));
  // The job is waited for before the stop, so the simulator has used all three of its ports by
  // then.
  EXPECT_TRUE(sim->WaitForJob(1, 10s));
  // The USB connection is still open while the simulator stops.
  const int status = sim->Stop();
  // A process killed by the signal would not count as exited. The check thus requires that SIGTERM
  // is handled and leads to a normal end with code 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sim->Output();
  EXPECT_NE(sim->Output().find("stopped"), std::string::npos);
}

}  // namespace
}  // namespace printer_sim_test
