// The settings document written back to the printer, byte for byte for each
// kind, with the features that are kept and values that need escaping.
#include <gtest/gtest.h>

#include "xml/ProductConfigDyn.h"

namespace {

// The attributes of this root have to come back in the composed document in the same order and
// spacing, since the test below spells them out again in its expected text.
const char kRoot[] =
    "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"http://www.corvane.example/prdcfgdyn\" "
    "xmlns:dd=\"http://www.corvane.example/dd\">";

// Puts a config into the state it has after reading a printer's document: the root attributes and
// the feature list, the two things the composed text takes from the load. A failed load is
// reported without stopping the calling test. Empty features give an empty EnabledFeatures
// element.
void Printer(ProductConfigDyn& config, const std::string& features) {
  EXPECT_TRUE(config.Load_XML_Buffer(std::string("<?xml version=\"1.0\"?>") + kRoot +
                                     "<prdcfgdyn:ProductSettings><dd:EnabledFeatures>" + features +
                                     "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>"));
}

// The name goes in unescaped, so a name with an ampersand or angle bracket would have to be
// escaped by the caller.
std::string Feature(const std::string& name) { return "<dd:ProductFeatures>" + name + "</dd:ProductFeatures>"; }

// Language and country change together: the preferred language goes with the NoReboot country
// element, the cold reset language below with the Reboot one. A mixed pair would fail the byte
// comparison.
const std::string kPreferred =
    "<prdcfgdyn:ProductLanguage><dd:PreferredLanguage>de</dd:PreferredLanguage></prdcfgdyn:ProductLanguage>"
    "<prdcfgdyn:CountryAndRegionNameNoReboot>germany</prdcfgdyn:CountryAndRegionNameNoReboot>";
const std::string kColdReset =
    "<prdcfgdyn:ProductLanguage><dd:ColdResetLanguageReboot>de</dd:ColdResetLanguageReboot>"
    "</prdcfgdyn:ProductLanguage><prdcfgdyn:CountryAndRegionNameReboot>germany"
    "</prdcfgdyn:CountryAndRegionNameReboot>";

TEST(LanguageAndCountryXmlTest, EachKindByteForByte) {
  struct Case {
    int kind;
    std::string languageAndCountry;
  };
  // The two prompt kinds must write the same bytes as their counterparts without a prompt. For 4
  // and -1 the language and country are left out, yet the root, the settings and the features are
  // still written.
  const Case cases[] = {
      {ProductConfigDyn::kPreferredLanguage, kPreferred},
      {ProductConfigDyn::kColdResetLanguage, kColdReset},
      {ProductConfigDyn::kPromptPreferredLanguage, kPreferred},
      {ProductConfigDyn::kPromptColdResetLanguage, kColdReset},
      {4, ""},
      {-1, ""},
  };
  ProductConfigDyn config;
  // Six features go in and two come out. Both prompts are dropped by name, passwordSetMode and
  // ecoMode because they contain Mode. wirelessDirect and scanToEmail stay, in the printer's
  // order.
  Printer(config, Feature("genericLanguagePrompt") + Feature("genericCountryPrompt") + Feature("passwordSetMode") +
                      Feature("wirelessDirect") + Feature("ecoMode") + Feature("scanToEmail"));
  for (const Case& c : cases) {
    // One config serves all six cases, so composing must not use up or filter the loaded feature
    // list itself; the later cases would then differ.
    config.BuildLanguageAndCountryXML("de", "germany", c.kind);
    EXPECT_EQ(config.outgoingText,
              std::string(
                  "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"http://www.corvane.example/prdcfgdyn\" "
                  "xmlns:dd=\"http://www.corvane.example/dd\"><prdcfgdyn:ProductSettings>") +
                  c.languageAndCountry +
                  "<dd:EnabledFeatures><dd:ProductFeatures>wirelessDirect</dd:ProductFeatures>"
                  "<dd:ProductFeatures>scanToEmail</dd:ProductFeatures></dd:EnabledFeatures>"
                  "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>")
        << c.kind;
  }
}

TEST(LanguageAndCountryXmlTest, KeptFeatures) {
  struct Case {
    std::string features;
    std::string kept;
  };
  // In the third row Mode and xModey go, while modeless stays for its small m and
  // genericLanguagePrompts for its extra letter. The last row shows that order and duplicates are
  // kept: b, a, b comes out as b, a, b.
  const Case cases[] = {
      {"", ""},
      {Feature("genericLanguagePrompt") + Feature("genericCountryPrompt"), ""},
      // "Mode" anywhere, with its case; the prompts only as whole words.
      {Feature("Mode") + Feature("modeless") + Feature("xModey") + Feature("genericLanguagePrompts"),
       Feature("modeless") + Feature("genericLanguagePrompts")},
      {Feature("b") + Feature("a") + Feature("b"), Feature("b") + Feature("a") + Feature("b")},
  };
  for (const Case& c : cases) {
    ProductConfigDyn config;
    Printer(config, c.features);
    config.BuildLanguageAndCountryXML("en", "unitedStates", ProductConfigDyn::kColdResetLanguage);
    const std::string& text = config.outgoingText;
    // Only the part from EnabledFeatures to the end is compared, as the language part is tested
    // above. The assertion must come first, because substr throws when it is given npos.
    const std::size_t start = text.find("<dd:EnabledFeatures>");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(text.substr(start), "<dd:EnabledFeatures>" + c.kept +
                                      "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>")
        << c.features;
  }
}

TEST(LanguageAndCountryXmlTest, ValuesAreEscapedAndTheDocumentStaysWellFormed) {
  ProductConfigDyn config;
  // The root attribute holds entities for an ampersand, quotes and angle brackets. They must reach
  // the composed text in escaped form, neither resolved nor escaped a second time. The feature is
  // held as fax&scan after the load and needs escaping again on the way out.
  ASSERT_TRUE(config.Load_XML_Buffer(std::string(
      "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\" note=\"a&amp;b &quot;c&quot; &lt;2&gt;\">"
      "<prdcfgdyn:ProductSettings><dd:EnabledFeatures><dd:ProductFeatures>fax&amp;scan</dd:ProductFeatures>"
      "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>")));
  // Both arguments are raw text with characters that XML reserves. The expected text also has the
  // quotes in element content as entities, which XML would not demand there, so the comparison
  // fixes that choice.
  config.BuildLanguageAndCountryXML("e<n", "\"us\">", ProductConfigDyn::kPreferredLanguage);
  EXPECT_EQ(config.outgoingText,
            "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\" note=\"a&amp;b &quot;c&quot; &lt;2&gt;\">"
            "<prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage><dd:PreferredLanguage>e&lt;n</dd:PreferredLanguage>"
            "</prdcfgdyn:ProductLanguage><prdcfgdyn:CountryAndRegionNameNoReboot>&quot;us&quot;&gt;"
            "</prdcfgdyn:CountryAndRegionNameNoReboot><dd:EnabledFeatures><dd:ProductFeatures>fax&amp;scan"
            "</dd:ProductFeatures></dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>");

  // Read back, the document gives the same values.
  ProductConfigDyn readBack;
  ASSERT_TRUE(readBack.Load_XML_Buffer(config.outgoingText));
  EXPECT_EQ(readBack.rootAttributeText, config.rootAttributeText);
  // The size is asserted before the element is read. With double escaping the value would come
  // back with an entity's letters in it instead of a bare ampersand.
  ASSERT_EQ(readBack.enabledFeatures.size(), 1u);
  EXPECT_EQ(readBack.enabledFeatures[0], "fax&scan");
}

TEST(LanguageAndCountryXmlTest, AComposedDocumentReplacesTheEarlierOne) {
  ProductConfigDyn config;
  Printer(config, "");
  config.BuildLanguageAndCountryXML("fr", "france", ProductConfigDyn::kPreferredLanguage);
  const std::string first = config.outgoingText;
  // The arguments are the same as before, so a composer that appended to the old text would yield
  // it twice and differ from the first result.
  config.BuildLanguageAndCountryXML("fr", "france", ProductConfigDyn::kPreferredLanguage);
  EXPECT_EQ(config.outgoingText, first);
  // Position 0 also shows that no XML declaration is put before the root. The search from position
  // 1 on finds a second root if there is one.
  EXPECT_EQ(first.find("<prdcfgdyn:ProductConfigDyn"), 0u);
  EXPECT_EQ(first.find("<prdcfgdyn:ProductConfigDyn", 1), std::string::npos);
}

}  // namespace
