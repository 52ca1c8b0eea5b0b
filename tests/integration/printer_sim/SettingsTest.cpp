// The settings document PUT back to the printer: immediate and
// restart-time language and country, and what the printer refuses.
#include <gtest/gtest.h>

#include <functional>

#include "tests/integration/printer_sim/SimTestFixture.h"

namespace printer_sim_test {
namespace {

constexpr const char* kLanguagePath =
    "/prdcfgdyn:ProductConfigDyn/prdcfgdyn:ProductSettings/prdcfgdyn:ProductLanguage/dd:DeviceLanguage";
constexpr const char* kCountryPath = "/prdcfgdyn:ProductConfigDyn/prdcfgdyn:ProductSettings/prdcfgdyn:CountryAndRegionName";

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
  EXPECT_EQ(sim->State()["restarts"], "0");
}

TEST(SettingsTest, ColdResetLanguageAndCountryTakeEffectAtTheRestartTheyAskFor) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  const HttpAnswer answer = HttpPut(
      sim->Http(), kConfigPath,
      SettingsDocument(config, "ColdResetLanguageReboot", "fr", "CountryAndRegionNameReboot", "france"));
  ASSERT_EQ(answer.status, 200);
  EXPECT_TRUE(test_support::PollUntil([&] { return SimConnection::IsRefused(sim->Http()); }, 5s))
      << "the web server did not go down for the restart";
  ASSERT_TRUE(sim->WaitForState("restarts", "1", 10s)) << sim->Output();
  ASSERT_TRUE(test_support::PollUntil([&] { return HttpGet(sim->Http(), kConfigPath).status == 200; }, 10s));
  const std::string after = HttpGet(sim->Http(), kConfigPath).body;
  EXPECT_EQ(TextAt(after, kLanguagePath), "fr");
  EXPECT_EQ(TextAt(after, kCountryPath), "france");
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

RefusalCase Fixed(const char* name, std::string body) {
  return {name, [body](const std::string&) { return body; }};
}

class SettingsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsRefusalTest, AnswersBadRequestAndChangesNothing) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath, GetParam().body(config)).status, 400);
  const auto state = sim->State();
  EXPECT_EQ(state.at("language"), "en");
  EXPECT_EQ(state.at("country"), "unitedStates");
  EXPECT_EQ(state.at("pending_language"), "");
}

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
        RefusalCase{"unsupported_language",
                    [](const std::string& config) {
                      return SettingsDocument(config, "PreferredLanguage", "tlh", "CountryAndRegionNameNoReboot",
                                              "france");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace printer_sim_test
