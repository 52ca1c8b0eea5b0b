// The settings document written back to the printer, byte for byte for each
// kind, with the features that are kept and values that need escaping.
#include <gtest/gtest.h>

#include "platform/dom/Dom.h"
#include "xml/ProductConfigDyn.h"

namespace {

// Loads a printer's configuration into ProductConfigDyn, has it compose a settings document from a
// language, a country and a kind, and checks the text left in outgoingText. Loading comes first,
// because the root's attributes, the namespace bindings and the kept features are all taken from
// the loaded document. Several tests load the composed text again, to show that escaping changed
// no value.
const char kRoot[] =
    "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"http://www.corvane.example/prdcfgdyn\" "
    "xmlns:dd=\"http://www.corvane.example/dd\">";

// The features are inserted as finished markup, so callers pass an empty string or what Feature()
// makes. A failed load is recorded as a failure, but the calling test goes on.
void Printer(ProductConfigDyn& config, const std::string& features) {
  EXPECT_TRUE(config.Load_XML_Buffer(std::string("<?xml version=\"1.0\"?>") + kRoot +
                                     "<prdcfgdyn:ProductSettings><dd:EnabledFeatures>" + features +
                                     "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>"));
}

// The name is not escaped here and must hold no markup characters; the escaping test writes out
// its own document instead.
std::string Feature(const std::string& name) { return "<dd:ProductFeatures>" + name + "</dd:ProductFeatures>"; }

// Language and country for the preferred kinds. The country's element differs from the cold reset
// one too, not just the language's.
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
  // Each prompting kind gives the same text as its counterpart without a prompt. A number outside
  // the four kinds, 4 or -1, leaves out language and country but still writes the features.
  const Case cases[] = {
      {ProductConfigDyn::kPreferredLanguage, kPreferred},
      {ProductConfigDyn::kColdResetLanguage, kColdReset},
      {ProductConfigDyn::kPromptPreferredLanguage, kPreferred},
      {ProductConfigDyn::kPromptColdResetLanguage, kColdReset},
      {4, ""},
      {-1, ""},
  };
  // One object serves all six kinds in turn, so anything left over from an earlier composition
  // would show in the next comparison.
  ProductConfigDyn config;
  // Of these six features two come back, in their loaded order: both prompts are dropped by name,
  // and passwordSetMode and ecoMode because they contain "Mode".
  Printer(config, Feature("genericLanguagePrompt") + Feature("genericCountryPrompt") + Feature("passwordSetMode") +
                      Feature("wirelessDirect") + Feature("ecoMode") + Feature("scanToEmail"));
  for (const Case& c : cases) {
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
  // With nothing kept, the features element is still written, as a start tag directly followed by
  // its end tag. In the third row "Mode" and "xModey" go, while "modeless" stays for its small m
  // and "genericLanguagePrompts" for its extra letter. The last row shows that neither order nor
  // duplicates are changed.
  const Case cases[] = {
      {"", ""},
      {Feature("genericLanguagePrompt") + Feature("genericCountryPrompt"), ""},
      // "Mode" anywhere, with its case; the prompts only as whole words.
      {Feature("Mode") + Feature("modeless") + Feature("xModey") + Feature("genericLanguagePrompts"),
       Feature("modeless") + Feature("genericLanguagePrompts")},
      {Feature("b") + Feature("a") + Feature("b"), Feature("b") + Feature("a") + Feature("b")},
  };
  for (const Case& c : cases) {
    // A new object for each row, so that features loaded for one row cannot reach the next.
    ProductConfigDyn config;
    Printer(config, c.features);
    config.BuildLanguageAndCountryXML("en", "unitedStates", ProductConfigDyn::kColdResetLanguage);
    const std::string& text = config.outgoingText;
    const std::size_t start = text.find("<dd:EnabledFeatures>");
    // Must end the test here: substr throws when the start is npos.
    ASSERT_NE(start, std::string::npos);
    // Comparing from the features element to the end of the text also proves that nothing follows
    // the root's end tag.
    EXPECT_EQ(text.substr(start), "<dd:EnabledFeatures>" + c.kept +
                                      "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>")
        << c.features;
  }
}

TEST(LanguageAndCountryXmlTest, ValuesAreEscapedAndTheDocumentStaysWellFormed) {
  ProductConfigDyn config;
  // The root has an attribute beyond the namespaces, and its value contains an ampersand, quotes
  // and angle brackets. It has to come back spelled just as here.
  ASSERT_TRUE(config.Load_XML_Buffer(std::string(
      "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\" note=\"a&amp;b &quot;c&quot; &lt;2&gt;\">"
      "<prdcfgdyn:ProductSettings><dd:EnabledFeatures><dd:ProductFeatures>fax&amp;scan</dd:ProductFeatures>"
      "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>")));
  // Both arguments are plain text, not markup. Quotes are escaped in element text as well, so
  // "us"> with its leading quote becomes &quot;us&quot;&gt;.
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
  // The size is asserted before the first element is read, since indexing an empty vector is
  // undefined.
  ASSERT_EQ(readBack.enabledFeatures.size(), 1u);
  // The plain ampersand shows that enabledFeatures holds decoded text; composing has to escape it
  // again.
  EXPECT_EQ(readBack.enabledFeatures[0], "fax&scan");
}

TEST(LanguageAndCountryXmlTest, AComposedDocumentReplacesTheEarlierOne) {
  ProductConfigDyn config;
  Printer(config, "");
  config.BuildLanguageAndCountryXML("fr", "france", ProductConfigDyn::kPreferredLanguage);
  const std::string first = config.outgoingText;
  // The same arguments again: a text that was appended to instead of replaced would be twice as
  // long.
  config.BuildLanguageAndCountryXML("fr", "france", ProductConfigDyn::kPreferredLanguage);
  EXPECT_EQ(config.outgoingText, first);
  EXPECT_EQ(first.find("<prdcfgdyn:ProductConfigDyn"), 0u);
  // Starting at position 1 skips the root's own start tag, so a hit would mean a second document.
  // The end tag cannot match because of its slash.
  EXPECT_EQ(first.find("<prdcfgdyn:ProductConfigDyn", 1), std::string::npos);
}

// Tab, line feed and carriage return go back as references: raw, the
// printer would read them as blanks (in an attribute) or as other line ends.
struct ControlCharacter {
  // Becomes part of the test's name, which is why it has underscores and no blanks.
  const char* name;
  char character;
  std::string reference;
};

class ControlCharacterTest : public ::testing::TestWithParam<ControlCharacter> {};

TEST_P(ControlCharacterTest, GoesBackAsACharacterReference) {
  const ControlCharacter& c = GetParam();
  ProductConfigDyn config;
  // The character is put in as a reference in two places, a root attribute and a feature, and
  // comes in a third time below as part of the language argument.
  ASSERT_TRUE(config.Load_XML_Buffer(
      "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\" note=\"a" + c.reference +
      "b\"><prdcfgdyn:ProductSettings><dd:EnabledFeatures><dd:ProductFeatures>x" + c.reference +
      "y</dd:ProductFeatures></dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>"));
  ASSERT_EQ(config.enabledFeatures.size(), 1u);
  // Makes sure that loading turned the reference into the character itself. Otherwise the checks
  // below could pass on a reference that was merely copied through.
  ASSERT_EQ(config.enabledFeatures[0], std::string("x") + c.character + "y");
  config.BuildLanguageAndCountryXML(std::string("l") + c.character + "g", "us", ProductConfigDyn::kPreferredLanguage);
  const std::string& text = config.outgoingText;
  // No raw character may stand anywhere in the text, so this also rules out line breaks or
  // indentation between the elements.
  EXPECT_EQ(text.find(c.character), std::string::npos) << text;
  EXPECT_NE(text.find(" note=\"a" + c.reference + "b\""), std::string::npos) << text;
  EXPECT_NE(text.find("<dd:ProductFeatures>x" + c.reference + "y</dd:ProductFeatures>"), std::string::npos) << text;
  EXPECT_NE(text.find("<dd:PreferredLanguage>l" + c.reference + "g</dd:PreferredLanguage>"), std::string::npos) << text;

  // Read back, the printer finds the characters themselves.
  ProductConfigDyn readBack;
  ASSERT_TRUE(readBack.Load_XML_Buffer(text));
  EXPECT_EQ(readBack.rootAttributeText, config.rootAttributeText);
  // Comparing the whole vectors covers the number of features as well as their decoded text.
  EXPECT_EQ(readBack.enabledFeatures, config.enabledFeatures);
}

INSTANTIATE_TEST_SUITE_P(Characters, ControlCharacterTest,
                         ::testing::Values(ControlCharacter{"tab", '\t', "&#9;"},
                                           ControlCharacter{"line_feed", '\n', "&#10;"},
                                           ControlCharacter{"carriage_return", '\r', "&#13;"}),
                         [](const ::testing::TestParamInfo<ControlCharacter>& info) {
                           return std::string(info.param.name);
                         });

// The settings document has only the root in common with the printer's: a
// prefix the printer declares further down is declared on that root, bound
// to what the printer bound it to.
struct PrinterNamespaces {
  const char* name;
  // Begins inside the root's start tag, so each row has to supply the ">" that closes it.
  std::string document;          // the printer's, from its root's attributes on
  std::string rootDeclarations;  // of the settings document's root
};

class PrinterNamespacesTest : public ::testing::TestWithParam<PrinterNamespaces> {};

TEST_P(PrinterNamespacesTest, EveryPrefixOfTheSettingsIsDeclaredOnItsRoot) {
  const PrinterNamespaces& c = GetParam();
  ProductConfigDyn config;
  // The root always binds prdcfgdyn itself; the rows differ in where, and to what, they bind dd.
  ASSERT_TRUE(config.Load_XML_Buffer("<?xml version=\"1.0\"?><prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\"" +
                                     c.document + "</prdcfgdyn:ProductConfigDyn>"));
  // The language element it writes has the dd prefix, so a binding is needed even when the
  // printer's settings never use dd.
  config.BuildLanguageAndCountryXML("de", "germany", ProductConfigDyn::kColdResetLanguage);
  const std::string& text = config.outgoingText;
  // Cuts out the root's start tag, up to the first ">"; this works because no attribute value in
  // the rows contains one. If none were found, npos + 1 wraps to 0 and the empty string fails the
  // comparison.
  EXPECT_EQ(text.substr(0, text.find('>') + 1),
            "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\"" + c.rootDeclarations + ">");
  std::string reason;
  EXPECT_TRUE(platform::IsWellFormedXml(text, true, reason)) << reason << "\n" << text;
}

// A binding inside the settings wins over an earlier one elsewhere: urn:d is chosen although
// urn:information comes first. Only when the settings have none is the outside binding used. The
// last row shows that a URI's ampersand is escaped again on the new root.
INSTANTIATE_TEST_SUITE_P(
    Documents, PrinterNamespacesTest,
    ::testing::Values(
        PrinterNamespaces{"all_on_the_root",
                          " xmlns:dd=\"urn:d\"><prdcfgdyn:ProductSettings><dd:EnabledFeatures/>"
                          "</prdcfgdyn:ProductSettings>",
                          " xmlns:dd=\"urn:d\""},
        PrinterNamespaces{"dd_on_the_settings",
                          "><prdcfgdyn:ProductSettings xmlns:dd=\"urn:d\"><prdcfgdyn:ProductLanguage>"
                          "<dd:DeviceLanguage>en</dd:DeviceLanguage></prdcfgdyn:ProductLanguage>"
                          "</prdcfgdyn:ProductSettings>",
                          " xmlns:dd=\"urn:d\""},
        PrinterNamespaces{"dd_on_the_element_that_uses_it",
                          "><prdcfgdyn:ProductSettings><dd:EnabledFeatures xmlns:dd=\"urn:d\"><dd:ProductFeatures>"
                          "fax</dd:ProductFeatures></dd:EnabledFeatures></prdcfgdyn:ProductSettings>",
                          " xmlns:dd=\"urn:d\""},
        // Bound twice, the binding within the settings is the one the
        // settings document speaks of.
        PrinterNamespaces{"dd_on_each_child",
                          "><prdcfgdyn:ProductInformation xmlns:dd=\"urn:information\"><dd:MakeAndModel>B"
                          "</dd:MakeAndModel></prdcfgdyn:ProductInformation><prdcfgdyn:ProductSettings "
                          "xmlns:dd=\"urn:d\"><dd:EnabledFeatures/></prdcfgdyn:ProductSettings>",
                          " xmlns:dd=\"urn:d\""},
        PrinterNamespaces{"dd_only_outside_the_settings",
                          "><prdcfgdyn:ProductInformation xmlns:dd=\"urn:information\"><dd:MakeAndModel>B"
                          "</dd:MakeAndModel></prdcfgdyn:ProductInformation><prdcfgdyn:ProductSettings>"
                          "<prdcfgdyn:CountryAndRegionName>us</prdcfgdyn:CountryAndRegionName>"
                          "</prdcfgdyn:ProductSettings>",
                          " xmlns:dd=\"urn:information\""},
        PrinterNamespaces{"uri_with_markup_characters",
                          "><prdcfgdyn:ProductSettings xmlns:dd=\"urn:d?a=1&amp;b=%22\"><dd:EnabledFeatures/>"
                          "</prdcfgdyn:ProductSettings>",
                          " xmlns:dd=\"urn:d?a=1&amp;b=%22\""}),
    [](const ::testing::TestParamInfo<PrinterNamespaces>& info) { return std::string(info.param.name); });

}  // namespace
