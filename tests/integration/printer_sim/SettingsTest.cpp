// The settings document PUT back to the printer: immediate and
// restart-time language and country, and what the printer refuses.
#include <gtest/gtest.h>

#include <functional>

#include "tests/integration/printer_sim/SimTestFixture.h"

namespace printer_sim_test {
namespace {

// Sends settings documents to the simulator by HTTP PUT and checks the answer, the configuration
// read back and the simulator's own record of the request. The usual path is to fetch the current
// configuration, build a settings document from it, PUT it and compare the state. Names ending in
// NoReboot and PreferredLanguage act at once, while the Reboot names wait for a restart that the
// PUT itself brings on. Refused documents must leave language and country as they were, and the
// parameterised test runs through the reasons for a refusal.
constexpr const char* kLanguagePath =
    "/prdcfgdyn:ProductConfigDyn/prdcfgdyn:ProductSettings/prdcfgdyn:ProductLanguage/dd:DeviceLanguage";
// The country now in force is read under this plain name, whichever of the two writable names it
// was set by.
constexpr const char* kCountryPath = "/prdcfgdyn:ProductConfigDyn/prdcfgdyn:ProductSettings/prdcfgdyn:CountryAndRegionName";

// Starts in a state where the printer is asking for its language and country, so the test can also
// see the request end once both are given.
TEST(SettingsTest, PreferredLanguageAndCountryTakeEffectAtOnce) {
  const auto sim = StartSim("generic-prompt");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  const HttpAnswer answer = HttpPut(
      sim->Http(), kConfigPath,
      SettingsDocument(config, "PreferredLanguage", "de", "CountryAndRegionNameNoReboot", "germany"));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "");
  const std::string after = HttpGet(sim->Http(), kConfigPath).body;
  EXPECT_EQ(TextAt(after, kLanguagePath), "de");
  EXPECT_EQ(TextAt(after, kCountryPath), "germany");
  // The printer no longer asks for what it was given.
  EXPECT_EQ(sim->State()["enabled_features"], "wirelessDirect");
  EXPECT_EQ(TextAt(HttpGet(sim->Http(), kStatusPath).body, "//pscat:StatusCategory"), "ready");
  EXPECT_EQ(sim->State()["restarts"], "0");
}

TEST(SettingsTest, EveryDocumentIsKeptWordForWordWithTheAnswerItGot) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string taken = SettingsDocument(HttpGet(sim->Http(), kConfigPath).body, "PreferredLanguage", "de",
                                             "CountryAndRegionNameNoReboot", "germany");
  // The line break inside this text is there for the record below: the state page must show it
  // escaped, so that a document stays on a single line.
  const std::string malformed = "<prdcfgdyn:ProductConfigDyn>\r\n<broken";
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath, taken).status, 200);
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath, malformed).status, 400);
  const auto state = sim->State();
  // Refused documents count as well, and the entries are numbered from 1 in the order of arrival.
  EXPECT_EQ(state.at("puts"), "2");
  // The summary tells what was applied and when: "now" marks values that did not wait for a
  // restart.
  EXPECT_EQ(state.at("put_1"),
            "200 applied: language [de] now, country [germany] now, features [wirelessDirect]");
  EXPECT_EQ(state.at("put_1_document"), taken);
  EXPECT_TRUE(state.at("put_2").starts_with("400 refused: not well-formed")) << state.at("put_2");
  EXPECT_EQ(state.at("put_2_document"), "<prdcfgdyn:ProductConfigDyn>\\r\\n<broken");
  // The document must also reach the simulator's printed output, which is waited for because it is
  // read apart from the HTTP answer.
  EXPECT_TRUE(sim->WaitForOutput("http: settings document [" + taken + "]", 5s)) << sim->Output();
}

TEST(SettingsTest, PasswordProtectedPrinterAnswersUnauthorizedAndChangesNothing) {
  const auto sim = StartSim("password");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // The restart-time names are used on purpose: had the document been taken, the language would
  // now be pending, so the empty value proves that nothing was stored.
  const std::string document = SettingsDocument(HttpGet(sim->Http(), kConfigPath).body, "ColdResetLanguageReboot",
                                                "fr", "CountryAndRegionNameReboot", "france");
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath, document).status, 401);
  const auto state = sim->State();
  EXPECT_EQ(state.at("pending_language"), "");
  EXPECT_EQ(state.at("put_1"), "401 refused: the settings are protected by a password");
  EXPECT_EQ(state.at("password_set"), "yes");
}

TEST(SettingsTest, Put400FaultAnswersBadRequestAndChangesNothing) {
  const auto sim = StartSim("ready", {"--fault", "put-400"});
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // The document has the same form as one that is accepted without the fault, so the 400 can come
  // only from the fault.
  const std::string document = SettingsDocument(HttpGet(sim->Http(), kConfigPath).body, "PreferredLanguage", "fr",
                                                "CountryAndRegionNameNoReboot", "france");
  const HttpAnswer answer = HttpPut(sim->Http(), kConfigPath, document);
  EXPECT_EQ(answer.status, 400);
  const auto state = sim->State();
  EXPECT_EQ(state.at("language"), "en");
  EXPECT_EQ(state.at("put_1"), "400 refused: put-400");
  // The full text is kept even for a refused request, so a test can still see what the client
  // sent.
  EXPECT_EQ(state.at("put_1_document"), document);
}

TEST(SettingsTest, RefusePutFaultClosesTheWriteWithoutAnAnswerAndLeavesTheReads) {
  const auto sim = StartSim("ready", {"--fault", "refuse-put"});
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  ASSERT_FALSE(config.empty());
  const std::string document =
      SettingsDocument(config, "PreferredLanguage", "fr", "CountryAndRegionNameNoReboot", "france");
  auto connection = SimConnection::Open(sim->Http());
  ASSERT_TRUE(connection);
  // The request is written by hand to observe the connection itself: that no byte comes back and
  // that the peer closes it.
  ASSERT_TRUE(connection->Send("PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\nHost: printer\r\nContent-Length: " +
                               std::to_string(document.size()) + "\r\n\r\n" + document));
  EXPECT_EQ(connection->ReadFor(5s), "");
  EXPECT_TRUE(connection->PeerClosed());
  // Reads must go on working, which sets this fault apart from the one that shuts the document
  // ports.
  EXPECT_EQ(HttpGet(sim->Http(), kStatusPath).status, 200);
  const auto state = sim->State();
  EXPECT_EQ(state.at("language"), "en");
  // The body is read and recorded before the connection is dropped, though the client gets no
  // answer to it.
  EXPECT_EQ(state.at("put_1"), "no answer: refuse-put");
  EXPECT_EQ(state.at("put_1_document"), document);
}

TEST(SettingsTest, ColdResetLanguageAndCountryTakeEffectAtTheRestartTheyAskFor) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  const HttpAnswer answer = HttpPut(
      sim->Http(), kConfigPath,
      SettingsDocument(config, "ColdResetLanguageReboot", "fr", "CountryAndRegionNameReboot", "france"));
  ASSERT_EQ(answer.status, 200);
  // The steps follow the restart in order. The server must first be seen to go down; a check that
  // only waited for a good answer could be met by the server before its restart.
  EXPECT_TRUE(test_support::PollUntil([&] { return SimConnection::IsRefused(sim->Http()); }, 5s))
      << "the web server did not go down for the restart";
  ASSERT_TRUE(sim->WaitForState("restarts", "1", 10s)) << sim->Output();
  // A counted restart does not yet mean that the web port answers, so it is polled before the
  // configuration is read.
  ASSERT_TRUE(test_support::PollUntil([&] { return HttpGet(sim->Http(), kConfigPath).status == 200; }, 10s));
  const std::string after = HttpGet(sim->Http(), kConfigPath).body;
  EXPECT_EQ(TextAt(after, kLanguagePath), "fr");
  EXPECT_EQ(TextAt(after, kCountryPath), "france");
  // After the restart the waiting language has become the current one, and nothing may be left to
  // apply a second time.
  EXPECT_EQ(sim->State()["pending_language"], "");
}

struct RefusalCase {
  const char* name;
  // The body, made from the printer's own configuration document.
  std::function<std::string(const std::string& config)> body;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

// Meant to be pasted into the start tag of the root; the caller supplies the space before it.
constexpr std::string_view kDeclarations =
    "xmlns:prdcfgdyn=\"http://www.corvane.com/schemas/device/productconfigdyn/2016/01/22\" "
    "xmlns:dd=\"http://www.corvane.com/schemas/device/datatypes/2014/06/10\"";

// A settings document with the namespaces declared and these elements in
// its ProductSettings.
std::string Settings(std::string_view elements) {
  return "<prdcfgdyn:ProductConfigDyn " + std::string(kDeclarations) + "><prdcfgdyn:ProductSettings>" +
         std::string(elements) + "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
}

// Wraps a body that does not depend on the printer. The lambda holds its own copy of the text, as
// it is called long after this function has returned.
RefusalCase Fixed(const char* name, std::string body) {
  return {name, [body](const std::string&) { return body; }};
}

class SettingsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsRefusalTest, AnswersBadRequestAndChangesNothing) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  // The body is made here from the configuration just fetched; the fixed cases ignore it.
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath, GetParam().body(config)).status, 400);
  const auto state = sim->State();
  EXPECT_EQ(state.at("language"), "en");
  // Language, country and pending language are all checked, because a document may be refused for
  // one part while another part of it is valid.
  EXPECT_EQ(state.at("country"), "unitedStates");
  EXPECT_EQ(state.at("pending_language"), "");
  EXPECT_TRUE(state.at("put_1").starts_with("400 refused: ")) << state.at("put_1");
}

// Language and country may be absent altogether. The record shows a&b for the a&amp;b that was
// sent, so the text is decoded before it is stored.
TEST(SettingsTest, DocumentWithOnlyFeaturesIsTakenAndChangesNothing) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath,
                    Settings("<dd:EnabledFeatures><dd:ProductFeatures>a&amp;b</dd:ProductFeatures></dd:EnabledFeatures>"))
                .status,
            200);
  const auto state = sim->State();
  EXPECT_EQ(state.at("put_1"), "200 applied: features [a&b]");
  EXPECT_EQ(state.at("language"), "en");
  EXPECT_EQ(state.at("restarts"), "0");
}

// Each row has a single reason for its refusal. The second group of bodies parses as XML and fails
// on meaning: undeclared prefixes, another root, no settings element, a part that cannot be
// written, a language placed directly under the settings, an empty value, or a country given twice
// with different values.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SettingsRefusalTest,
    testing::Values(
        Fixed("not_well_formed", "<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductSettings>"),
        Fixed("empty", ""),
        Fixed("prefixes_not_declared",
                    "<prdcfgdyn:ProductConfigDyn><prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage>"
                    "<dd:PreferredLanguage>fr</dd:PreferredLanguage></prdcfgdyn:ProductLanguage>"
                    "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>"),
        Fixed("other_root",
                    "<prdcfgcap:ProductConfigCap xmlns:prdcfgcap=\"http://www.corvane.com/schemas/device/"
                    "productconfigcap/2016/01/22\"/>"),
        Fixed("no_settings_element", "<prdcfgdyn:ProductConfigDyn " + std::string(kDeclarations) + "/>"),
        Fixed("read_only_element",
              "<prdcfgdyn:ProductConfigDyn " + std::string(kDeclarations) +
                  "><prdcfgdyn:ProductSettings/><prdcfgdyn:ProductInformation><dd:MakeAndModel>x"
                  "</dd:MakeAndModel></prdcfgdyn:ProductInformation></prdcfgdyn:ProductConfigDyn>"),
        Fixed("language_outside_its_group", Settings("<dd:PreferredLanguage>fr</dd:PreferredLanguage>")),
        Fixed("empty_language", Settings("<prdcfgdyn:ProductLanguage><dd:PreferredLanguage/></prdcfgdyn:ProductLanguage>")),
        Fixed("country_twice",
              Settings("<prdcfgdyn:CountryAndRegionNameNoReboot>france</prdcfgdyn:CountryAndRegionNameNoReboot>"
                       "<prdcfgdyn:CountryAndRegionNameNoReboot>spain</prdcfgdyn:CountryAndRegionNameNoReboot>")),
        RefusalCase{"unsupported_language",
                    [](const std::string& config) {
                      // The country is one the printer accepts in other tests, so the refusal must
                      // come from the language, and the valid country must not be applied on its
                      // own.
                      return SettingsDocument(config, "PreferredLanguage", "tlh", "CountryAndRegionNameNoReboot",
                                              "france");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace printer_sim_test
