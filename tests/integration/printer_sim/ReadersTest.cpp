// The documents the simulator serves, read by the updater's own document
// classes: every value is where the updater looks for it, and a settings
// document built from what the updater read is taken back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/integration/printer_sim/SimTestFixture.h"
#include "xml/MediaDyn.h"
#include "xml/ProductConfigCap.h"
#include "xml/ProductConfigDyn.h"
#include "xml/ProductStatusDyn.h"

namespace printer_sim_test {
namespace {

using Words = std::vector<std::string>;

// Loads the served pages into the updater's document classes and compares their fields with what
// the simulator was told to be. Read does the fetching and parsing, and the tests then look only
// at the public fields. Printers come from a state file, from --set options on the command line,
// or from both, and equal printers must read the same either way. The last test goes in the
// opposite direction: it builds a settings document from what was read and sends it back with PUT.
// Word lists are compared as vectors, so order and repeats count.
const Words kSupportedLanguages{"en", "fr", "de", "es", "it", "nl", "pt", "sv", "da", "no", "fi", "pl"};
// Listed in the order of the page, since the comparison is by position.
const Words kSupportedCountries{"unitedStates", "canada",  "mexico",      "unitedKingdom", "ireland", "france",
                                "germany",      "spain",   "italy",       "netherlands",   "portugal", "sweden"};

// Fetches the page and loads it into the document; false when either fails.
bool Read(const PrinterSimProcess& sim, const std::string& path, XML_PARSER& document) {
  const HttpAnswer answer = HttpGet(sim.Http(), path);
  // The status is tested first, so an error page is never handed to the parser.
  return answer.status == 200 && document.Load_XML_Buffer(answer.body);
}

struct ReaderCase {
  const char* name;
  const char* state;
  std::vector<std::string> extra;
  const char* status;
  Words features;
};

// Lets GoogleTest print the case by its name in a failure message.
void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadersTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReadersTest, FindEveryValueTheUpdaterTakes) {
  const ReaderCase& c = GetParam();
  // One process answers the four page reads below, so the values come from one and the same
  // printer.
  const auto sim = StartSim(c.state, c.extra);
  ASSERT_TRUE(sim->Ready()) << sim->Error();

  ProductConfigDyn config;
  ASSERT_TRUE(Read(*sim, kConfigPath, config));
  EXPECT_EQ(config.currentLanguage, "en");
  EXPECT_EQ(config.currentCountry, "unitedStates");
  // The class gives the date without dashes: the page shows 2024-06-03.
  EXPECT_EQ(config.firmwareDate, "20240603");
  EXPECT_EQ(config.makeAndModel, "Corvane Brivora 500 series");
  EXPECT_EQ(config.enabledFeatures, c.features);
  // The extra parentheses are needed because the preprocessor would take the commas inside the
  // braces as separating macro arguments. A list of one word, as in Words{"de"} further down, does
  // without them.
  EXPECT_EQ(config.availableLanguages, (Words{"en", "fr", "es"}));

  ProductConfigCap capabilities;
  ASSERT_TRUE(Read(*sim, "/DevMgmt/ProductConfigCap.xml", capabilities));
  EXPECT_EQ(capabilities.supportedLanguages, kSupportedLanguages);
  EXPECT_EQ(capabilities.supportedCountries, kSupportedCountries);

  ProductStatusDyn status;
  ASSERT_TRUE(Read(*sim, kStatusPath, status));
  EXPECT_EQ(status.statusCategory, c.status);

  MediaDyn media;
  ASSERT_TRUE(Read(*sim, "/DevMgmt/MediaDyn.xml", media));
  EXPECT_EQ(media.defaultMediaSizeName, "Letter");
}

// The order of the features differs with the way a printer is made. The state file lists the
// prompts before wirelessDirect, while --set adds them after what the ready printer already has.
// Blanks around the equals sign are accepted in one row and absent in others.
INSTANTIATE_TEST_SUITE_P(
    Printers, ReadersTest,
    testing::Values(ReaderCase{"ready", "ready", {}, "ready", {"wirelessDirect"}},
                    ReaderCase{"generic_prompt", "generic-prompt", {}, "genericProductPrompt",
                               {"genericLanguagePrompt", "genericCountryPrompt", "wirelessDirect"}},
                    ReaderCase{"password", "password", {}, "ready", {"passwordSetMode", "wirelessDirect"}},
                    ReaderCase{"calibrating", "calibrating", {}, "calibrating", {"wirelessDirect"}},
                    // The same printers made from the ready one on the command line.
                    ReaderCase{"generic_prompt_set",
                               "ready",
                               {"--set", "generic_prompt=yes"},
                               "genericProductPrompt",
                               {"wirelessDirect", "genericLanguagePrompt", "genericCountryPrompt"}},
                    ReaderCase{"password_set", "ready", {"--set", "password_set = yes"}, "ready",
                               {"wirelessDirect", "passwordSetMode"}},
                    ReaderCase{"calibrating_set", "ready", {"--set", "calibrating=yes"}, "calibrating",
                               {"wirelessDirect"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadersSetTest, LanguageCountryAndSupportedListsComeFromTheCommandLine) {
  // A list given with --set replaces the old one and does not add to it: austria is not among the
  // default countries, and the languages shrink to two.
  const auto sim = StartSim("ready", {"--set", "language=de", "--set", "country=germany", "--set",
                                      "supported_languages=en,de", "--set", "supported_countries=germany,austria",
                                      "--set", "available_languages=de"});
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  ProductConfigDyn config;
  ASSERT_TRUE(Read(*sim, kConfigPath, config));
  EXPECT_EQ(config.currentLanguage, "de");
  EXPECT_EQ(config.currentCountry, "germany");
  EXPECT_EQ(config.availableLanguages, Words{"de"});
  ProductConfigCap capabilities;
  ASSERT_TRUE(Read(*sim, "/DevMgmt/ProductConfigCap.xml", capabilities));
  EXPECT_EQ(capabilities.supportedLanguages, (Words{"en", "de"}));
  EXPECT_EQ(capabilities.supportedCountries, (Words{"germany", "austria"}));
}

TEST(ReadersSetTest, CalibratingForTwoReadsThenTheStatusList) {
  // A number counts reads of the status page. Two reads say "calibrating", then the word of the
  // state file takes over and stays. Reading the page earlier would use up one of the two.
  const auto sim = StartSim("generic-prompt", {"--set", "calibrating=2"});
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  ProductStatusDyn status;
  // The same object is loaded four times, so a load has to overwrite the category left by the one
  // before.
  for (const char* expected : {"calibrating", "calibrating", "genericProductPrompt", "genericProductPrompt"}) {
    ASSERT_TRUE(Read(*sim, kStatusPath, status));
    EXPECT_EQ(status.statusCategory, expected);
  }
}

TEST(ReadersSetTest, BadSettingStopsTheSimulatorWithAUsageError) {
  // Four kinds of mistake: a word that is neither yes nor no, a negative count, an unknown key,
  // and a key without a value.
  for (const char* setting : {"password_set=maybe", "calibrating=-1", "no_such_key=1", "language"}) {
    auto sim = StartSim("ready", {"--set", setting});
    EXPECT_FALSE(sim->Ready()) << setting;
    const int status = sim->Stop();
    // The exit code has a meaning only after a normal exit, so WIFEXITED comes first. Code 2
    // stands for the usage error.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << setting << ": " << sim->Output();
  }
}

TEST(ReadersWriteBackTest, SettingsBuiltOnTheRootAttributesTheUpdaterReadAreTaken) {
  const auto sim = StartSim("generic-prompt");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  ProductConfigDyn config;
  ASSERT_TRUE(Read(*sim, kConfigPath, config));
  // The settings document as the updater puts it together, on one line.
  const std::string document =
      "<prdcfgdyn:ProductConfigDyn" + config.rootAttributeText +
      "><prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage><dd:ColdResetLanguageReboot>en"
      "</dd:ColdResetLanguageReboot></prdcfgdyn:ProductLanguage><prdcfgdyn:CountryAndRegionNameReboot>unitedStates"
      "</prdcfgdyn:CountryAndRegionNameReboot><dd:EnabledFeatures><dd:ProductFeatures>wirelessDirect"
      "</dd:ProductFeatures></dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
  EXPECT_EQ(HttpPut(sim->Http(), kConfigPath, document).status, 200);
  // Waiting for the restart first makes sure that the values below are those after it, not a state
  // in between.
  ASSERT_TRUE(sim->WaitForState("restarts", "1", 10s)) << sim->Output();
  const auto state = sim->State();
  // The whole text is compared, so the document must be kept exactly as it was sent.
  EXPECT_EQ(state.at("put_1_document"), document);
  EXPECT_EQ(state.at("generic_prompt"), "no");
  // The features sent replace the old list: genericLanguagePrompt and genericCountryPrompt were
  // left out of the document, so they are gone, and generic_prompt turns to "no" with them.
  EXPECT_EQ(state.at("enabled_features"), "wirelessDirect");
}

}  // namespace
}  // namespace printer_sim_test
