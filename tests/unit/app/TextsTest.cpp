#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "app/TextPlaceholders.h"
#include "tests/support/platform/FakePlatform.h"

namespace {

class OneTextSource : public TextSource {
 public:
  std::string Text(int number) const override { return number == 248 ? "Translated" : ""; }
};

TEST(TextsTest, PlaceholdersAreReplacedEverywhere) {
  EXPECT_EQ(FillValuePlaceholder("[#s] and [#s]", "20260101"), "20260101 and 20260101");
  // An inserted value is not searched again; otherwise a value that itself holds the placeholder
  // would be replaced without end.
  EXPECT_EQ(FillValuePlaceholder("value [#s]", "[#s]"), "value [#s]");
  EXPECT_EQ(ExpandLineBreakPlaceholders("a[#slf]b[#slf]c\nd"), "a\n\rb\n\rc\nd");
}

TEST(TextsTest, MessageBoxBreaksLinesOnlyAtTheLinePlaceholder) {
  FakePlatform fake;
  CDownloaderApp app(fake.services, {"downloader"});
  app.ShowMessageBox(FillValuePlaceholder(app.LoadText(264), "20250101"), app.LoadText(253));
  app.ShowMessageBox(FillValuePlaceholder(app.LoadText(129), "Brivora"), app.LoadText(253));
  ASSERT_EQ(fake.ui.boxes.size(), 2u);
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
  EXPECT_EQ(fake.ui.boxes[0].text.rfind("The firmware on the printer is newer than the firmware\n\rin this update", 0), 0u);
  // Plain newlines in the catalogue text stay a single "\n"; only the line placeholder becomes
  // "\n\r".
  EXPECT_NE(fake.ui.boxes[0].text.find("made.\nFirmware datecode on the printer = 20250101.\n\n"), std::string::npos);
  EXPECT_EQ(fake.ui.boxes[1].text,
            "Unable to find the correct printer on your system. \n\rThis bundle is specific to the Brivora.\n\n"
            "Install the software and try again, or verify the printer \n\rupdate bundle is correct for your printer.");
  EXPECT_EQ(fake.ui.boxes[1].icon, platform::MessageBoxIcon::Application);
  EXPECT_FALSE(fake.ui.boxes[1].rightToLeft);
}

TEST(TextsTest, ResourceLibraryReplacesTheWholeCatalogueAndDecidesReadingOrder) {
  struct Case {
    std::string library;
    bool rightToLeft;
  };
  // The text source is the same in each case, so only the library name can account for the
  // different reading order.
  const Case cases[] = {{"Downloader_arww.so", true}, {"Downloader_heww.so", true}, {"Downloader_deww.so", false}};
  for (const Case& c : cases) {
    FakePlatform fake;
    CDownloaderApp app(fake.services, {"downloader"});
    app.SetTextSource(std::make_unique<OneTextSource>(), c.library);
    EXPECT_EQ(app.LoadText(248), "Translated");
    EXPECT_EQ(app.LoadText(253), "");  // no fallback to the English text
    app.ShowMessageBox(app.LoadText(248), app.LoadText(253));
    app.ShowFrameworkMessageBox(103, platform::MessageBoxIcon::Warning);
    ASSERT_EQ(fake.ui.boxes.size(), 2u);
    EXPECT_EQ(fake.ui.boxes[0].rightToLeft, c.rightToLeft) << c.library;
    EXPECT_EQ(fake.ui.boxes[1].rightToLeft, c.rightToLeft) << c.library;
    EXPECT_EQ(fake.ui.boxes[1].icon, platform::MessageBoxIcon::Warning);
  }
}

TEST(TextsTest, CatalogueHasOnlyItsNumbers) {
  FakePlatform fake;
  CDownloaderApp app(fake.services, {"downloader"});
  EXPECT_EQ(app.LoadText(101), "&About Downloader...");
  EXPECT_EQ(app.LoadText(277), " ");
  EXPECT_EQ(app.LoadText(283),
            "The selected printer is incompatible with this update bundle.\n\nYou must select an [#s] printer.  ");
  // Numbers 101 and 283 have texts while 100 and 284, just outside them, do not. A missing number
  // gives an empty text, unlike 277, whose text is a single blank.
  for (int missing : {100, 284, 0, -1}) EXPECT_EQ(app.LoadText(missing), "") << missing;
}

TEST(TextsTest, ErrorTextsFromTheSystemOrUnknown) {
  FakePlatform fake;
  fake.system.errorTexts[5] = "Input/output error\r\nsecond line";
  CDownloaderApp app(fake.services, {"downloader"});
  EXPECT_EQ(app.GetErrorText(2), "No such file or directory");
  // The text is cut at the first line break, so neither the "\r\n" nor the second line reaches the
  // caller.
  EXPECT_EQ(app.GetErrorText(5), "Input/output error");
  EXPECT_EQ(app.GetErrorText(987654), "Unknown Error");
}

}  // namespace
