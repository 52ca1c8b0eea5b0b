// The printer's four documents: values by tag at path, persistence across
// loads, list resets, and the summaries for the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xml/MediaDyn.h"
#include "xml/ProductConfigCap.h"
#include "xml/ProductConfigDyn.h"
#include "xml/ProductStatusDyn.h"

using ::testing::ElementsAre;

namespace {

// The text opens with a space so that it can follow a root's tag name directly. The config test
// compares the root's stored attribute text with this whole string, so its spacing and order
// matter, not just the prefixes.
const char kNamespaces[] =
    " xmlns:dd=\"http://www.corvane.example/schemas/dd/1.0\""
    " xmlns:psdyn=\"http://www.corvane.example/schemas/psdyn/1.0\""
    " xmlns:pscat=\"http://www.corvane.example/schemas/pscat/1.0\""
    " xmlns:prdcfgdyn=\"http://www.corvane.example/schemas/prdcfgdyn/1.0\""
    " xmlns:prdcfgcap=\"http://www.corvane.example/schemas/prdcfgcap/1.0\""
    " xmlns:mediadyn=\"http://www.corvane.example/schemas/mediadyn/1.0\"";

// The body lands directly inside the root, so a caller decides whether a category sits within
// psdyn:Status or beside it.
std::string Status(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><psdyn:ProductStatusDyn") + kNamespaces + ">" + body +
         "</psdyn:ProductStatusDyn>";
}

// The two arguments fill separate sections under the root. The text has no XML declaration, so
// loading must work without one, unlike the text from Status.
std::string Config(const std::string& information, const std::string& settings) {
  return std::string("<prdcfgdyn:ProductConfigDyn") + kNamespaces +
         "><prdcfgdyn:ProductInformation>" + information + "</prdcfgdyn:ProductInformation>" +
         "<prdcfgdyn:ProductSettings>" + settings + "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
}

TEST(ProductStatusDynTest, StatusWordLastMatchAndPersistence) {
  ProductStatusDyn status;
  // Within the status the later category wins, so processing gives way to calibrating. The third
  // category comes last in the document but lies outside psdyn:Status. A reader that went by tag
  // alone would return it instead.
  ASSERT_TRUE(status.Load_XML_Buffer(Status(
      "<psdyn:Status><pscat:StatusCategory>processing</pscat:StatusCategory>"
      "<pscat:StatusCategory>calibrating</pscat:StatusCategory></psdyn:Status>"
      "<pscat:StatusCategory>outside the status</pscat:StatusCategory>")));
  EXPECT_EQ(status.statusCategory, "calibrating");
  EXPECT_EQ(status.Summary(), "ProductStatusDyn parsing results:\nStatusCategory [calibrating]");
  // A document without a status keeps the word of the earlier load.
  ASSERT_TRUE(status.Load_XML_Buffer(Status("<psdyn:Status/>")));
  EXPECT_EQ(status.statusCategory, "calibrating");
  // So does a text that is not XML at all.
  EXPECT_FALSE(status.Load_XML_Buffer(std::string("<html>404")));
  EXPECT_EQ(status.statusCategory, "calibrating");
}

TEST(ProductConfigDynTest, ValuesListsRootAttributesAndSummary) {
  ProductConfigDyn config;
  // The second DeviceLanguage follows the real one but has no ProductLanguage around it, so fr
  // must survive. Language entries go to one list and ProductFeatures entries to the other, each
  // in document order.
  ASSERT_TRUE(config.Load_XML_Buffer(Config(
      "<dd:Version><dd:Revision>BRV500_2406</dd:Revision><dd:Date>2024-06-03</dd:Date></dd:Version>"
      "<dd:MakeAndModel>Corvane Brivora 500 series</dd:MakeAndModel>"
      "<dd:AvailableLanguages><dd:Language>en</dd:Language><dd:Language>fr</dd:Language></dd:AvailableLanguages>",
      "<prdcfgdyn:ProductLanguage><dd:DeviceLanguage>fr</dd:DeviceLanguage></prdcfgdyn:ProductLanguage>"
      "<dd:DeviceLanguage>not under ProductLanguage</dd:DeviceLanguage>"
      "<prdcfgdyn:CountryAndRegionName>france</prdcfgdyn:CountryAndRegionName>"
      "<dd:EnabledFeatures><dd:ProductFeatures>scan</dd:ProductFeatures>"
      "<dd:ProductFeatures>passwordSetMode</dd:ProductFeatures></dd:EnabledFeatures>")));
  EXPECT_EQ(config.currentLanguage, "fr");
  EXPECT_EQ(config.currentCountry, "france");
  // The date is stored without its hyphens: 2024-06-03 becomes 20240603, the same eight-digit form
  // that the manifests use for versions.
  EXPECT_EQ(config.firmwareDate, "20240603");
  EXPECT_EQ(config.makeAndModel, "Corvane Brivora 500 series");
  EXPECT_THAT(config.enabledFeatures, ElementsAre("scan", "passwordSetMode"));
  EXPECT_THAT(config.availableLanguages, ElementsAre("en", "fr"));
  // The attribute text is kept exactly as written, leading space included. The settings document
  // sent back to the printer is built with it, so a changed byte here would show up there as well.
  EXPECT_EQ(config.rootAttributeText, kNamespaces);
  // The log text is compared as a whole. Every list entry is followed by a space, so both list
  // lines end in one, even after the last entry.
  EXPECT_EQ(config.Summary(),
            "ProductConfigDyn parsing results:\nLangage [fr] Country [france] Date [20240603] MakeAndModel "
            "[Corvane Brivora 500 series]\nProduct Features: scan passwordSetMode \nAvailable Languages: en fr ");

  // A second document replaces the lists and keeps what it does not carry.
  ASSERT_TRUE(config.Load_XML_Buffer(Config(
      "<dd:AvailableLanguages><dd:Language>de</dd:Language></dd:AvailableLanguages>",
      "<dd:EnabledFeatures><dd:ProductFeatures>fax</dd:ProductFeatures></dd:EnabledFeatures>")));
  // One entry proves that the list was cleared and not extended; otherwise scan and
  // passwordSetMode would still stand before fax.
  EXPECT_THAT(config.enabledFeatures, ElementsAre("fax"));
  EXPECT_THAT(config.availableLanguages, ElementsAre("de"));
  // Single values have no such reset: the second document has no DeviceLanguage and no Date, so fr
  // and 20240603 remain from the first load.
  EXPECT_EQ(config.currentLanguage, "fr");
  EXPECT_EQ(config.firmwareDate, "20240603");
}

TEST(ProductConfigCapTest, SupportedListsResetAtTheRoot) {
  ProductConfigCap cap;
  // The country element carries the prdcfgdyn prefix although the document around it uses
  // prdcfgcap. The reader has to look for that mixed path.
  const std::string document = std::string("<prdcfgcap:ProductConfigCap") + kNamespaces +
                               "><prdcfgcap:ProductSettingsCap><prdcfgcap:LanguageSupport>"
                               "<dd:Language>en</dd:Language><dd:Language>zs</dd:Language>"
                               "</prdcfgcap:LanguageSupport><prdcfgcap:CountryAndRegionNameSupport>"
                               "<prdcfgdyn:CountryAndRegionName>unitedStates</prdcfgdyn:CountryAndRegionName>"
                               "</prdcfgcap:CountryAndRegionNameSupport></prdcfgcap:ProductSettingsCap>"
                               "</prdcfgcap:ProductConfigCap>";
  ASSERT_TRUE(cap.Load_XML_Buffer(document));
  // The same text is loaded twice on purpose. If the lists were not cleared at the root, the
  // languages would read en, zs, en, zs and the countries would be doubled too.
  ASSERT_TRUE(cap.Load_XML_Buffer(document));
  EXPECT_THAT(cap.supportedLanguages, ElementsAre("en", "zs"));
  EXPECT_THAT(cap.supportedCountries, ElementsAre("unitedStates"));
  EXPECT_EQ(cap.Summary(),
            "ProductConfigCap parsing results:\nSupported Languages: en zs \nSupported Countries: unitedStates ");
}

TEST(MediaDynTest, OnlyTheSizeDirectlyInsideTheRoot) {
  MediaDyn media;
  // The tray's A4 comes first and the root's own Letter second. This alone can't tell a check of
  // depth from a rule that the last match wins, which is why a second document follows.
  ASSERT_TRUE(media.Load_XML_Buffer(std::string("<mediadyn:MediaDyn") + kNamespaces +
                                    "><mediadyn:MediaTray><dd:MediaSizeName>A4</dd:MediaSizeName></mediadyn:MediaTray>"
                                    "<dd:MediaSizeName>Letter</dd:MediaSizeName></mediadyn:MediaDyn>"));
  EXPECT_EQ(media.defaultMediaSizeName, "Letter");
  EXPECT_EQ(media.Summary(), "MediaDyn parsing results: MediaSizeName [Letter]");

  // Here the only size is the nested one. A reader that took the last match at whatever depth
  // would answer A4, so the empty result settles that depth counts. A new object is used because
  // values survive from load to load.
  MediaDyn nestedOnly;
  ASSERT_TRUE(nestedOnly.Load_XML_Buffer(std::string("<mediadyn:MediaDyn") + kNamespaces +
                                         "><mediadyn:MediaTray><dd:MediaSizeName>A4</dd:MediaSizeName>"
                                         "</mediadyn:MediaTray></mediadyn:MediaDyn>"));
  EXPECT_EQ(nestedOnly.defaultMediaSizeName, "");
}

TEST(DeviceDocumentsTest, PrefixesAreMatchedAsWritten) {
  // The same document with another prefix for the same namespace is not read.
  ProductStatusDyn status;
  // The load succeeds because the text is well-formed XML; it merely holds no tag that the reader
  // knows. The object is new, so the empty category means that nothing was read, not that an old
  // word was kept.
  ASSERT_TRUE(status.Load_XML_Buffer(std::string(
      "<s:ProductStatusDyn xmlns:s=\"http://www.corvane.example/schemas/psdyn/1.0\" xmlns:c=\"urn:c\">"
      "<s:Status><c:StatusCategory>ready</c:StatusCategory></s:Status></s:ProductStatusDyn>")));
  EXPECT_EQ(status.statusCategory, "");
}

}  // namespace
