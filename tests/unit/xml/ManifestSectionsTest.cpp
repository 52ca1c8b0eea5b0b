// The three section readers, on manifest texts as a job receives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dom/Dom.h"
#include "xml/AutoFwDl_PrintJob.h"
#include "xml/CustomPrnDl_PrintJob.h"
#include "xml/FwLocDl_PrintJob.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The text of the manifest's job element, as the dispatcher hands it over.
std::string JobElement(const std::string& manifestFile) {
  // Returns the first element below the root as XML text that can be parsed by itself, passing
  // over comments. A manifest without such an element gives an empty string, and the caller's own
  // load check has to catch that.
  platform::DomDocument manifest;
  EXPECT_TRUE(manifest.LoadFile(std::string(TEST_DATA_DIR) + "/manifests/" + manifestFile));
  for (auto node = manifest.DocumentElement().FirstChild(); !node.IsNull(); node = node.NextSibling()) {
    if (node.Type() == platform::DomNodeType::Element) return node.Xml();
  }
  return {};
}

TEST(AutoFwDlSectionTest, ReadsTheShippedExample) {
  AutoFwDl_PrintJob job;
  ASSERT_TRUE(job.Load_XML_Buffer(JobElement("autofwdl.xml")));
  EXPECT_EQ(job.name, "Brivora firmware update");
  EXPECT_EQ(job.registryLocation, "");
  EXPECT_THAT(job.notReadyStates, ElementsAre("processing", "calibrating", "inPowerSave"));
  // Each DownloadFile directly under the job gives a record of its own, in document order. The
  // size is asserted before the records are indexed.
  ASSERT_EQ(job.models.size(), 2u);
  EXPECT_EQ(job.models[0].fileName, "firmware-20260101.rfu");
  EXPECT_EQ(job.models[0].version, "20260101");
  // busytime and ready stay text as written; this reader converts neither to a number or a flag.
  EXPECT_EQ(job.models[0].busytime, "2.5");
  EXPECT_EQ(job.models[0].ready, "true");
  EXPECT_THAT(job.models[0].models, ElementsAre("Corvane Brivora 500 series", "Corvane Brivora 520 series"));
  EXPECT_EQ(job.models[1].fileName, "firmware-300-20240301.rfu");
}

TEST(AutoFwDlSectionTest, NodeRules) {
  AutoFwDl_PrintJob job;
  // The empty part in A,,B is dropped, leaving two models. The Other element among the states is
  // ignored, and so is the DownloadFile inside Nested, as only direct children count. The b
  // element splits its record's text into two pieces.
  ASSERT_TRUE(job.Load_XML_Buffer(std::string(
      "<AutoFwDl registryLocation=\"SOFTWARE\\Other\">"
      "<NotReadyStates><NotReadyState/><NotReadyState>busy</NotReadyState><Other>x</Other></NotReadyStates>"
      "<DownloadFile models=\"A,,B\">first</DownloadFile>"
      "<DownloadFile>second<b/>third</DownloadFile>"
      "<Nested><DownloadFile>not a record</DownloadFile></Nested>"
      "</AutoFwDl>")));
  EXPECT_EQ(job.registryLocation, "SOFTWARE\\Other");
  EXPECT_THAT(job.notReadyStates, ElementsAre("busy"));  // an empty state adds nothing
  ASSERT_EQ(job.models.size(), 2u);
  EXPECT_EQ(job.models[0].fileName, "first");  // never overwritten by the second record's text
  EXPECT_THAT(job.models[0].models, ElementsAre("A", "B"));
  EXPECT_EQ(job.models[1].fileName, "third");  // the last text piece wins
  EXPECT_THAT(job.models[1].models, IsEmpty());
}

TEST(CustomPrnDlSectionTest, ReadsTheShippedExampleInDocumentOrder) {
  CustomPrnDl_PrintJob job;
  ASSERT_TRUE(job.Load_XML_Buffer(JobElement("customprndl.xml")));
  EXPECT_EQ(job.mode, "REGULAR");
  EXPECT_THAT(job.exitStates, ElementsAre("jammed", "doorOpen"));
  EXPECT_THAT(job.waitStates, ElementsAre("calibrating", "processing"));
  ASSERT_EQ(job.downloadFiles.size(), 4u);
  // The columns are file name, language, print order and page size. The letter case of the
  // language is kept, so ALL and all remain different strings, and a page size that is not given
  // is empty.
  const std::vector<std::string> expected[] = {{"testpage-fr.prn", "frww", "1", ""},
                                               {"testpage-a4.prn", "ALL", "2", "A4"},
                                               {"testpage-letter.prn", "all", "3", "Letter"},
                                               {"testpage-default.prn", "default", "4", ""}};
  // The bound of 4 is covered by the size assertion above, and the index is printed to show which
  // record differs.
  for (std::size_t i = 0; i < 4; ++i) {
    const tag_aDownloadFile& f = job.downloadFiles[i];
    EXPECT_EQ((std::vector<std::string>{f.fileName, f.language, f.printOrder, f.pageSize}), expected[i]) << i;
  }
}

TEST(FwLocDlSectionTest, ReadsTheShippedExample) {
  FwLocDl_PrintJob job;
  ASSERT_TRUE(job.Load_XML_Buffer(JobElement("fwlocdl.xml")));
  EXPECT_EQ(job.printerFamily, "Corvane Brivora 500");
  EXPECT_EQ(job.driverName, "Corvane Brivora 500 PCL");
  EXPECT_EQ(job.mode, "AUTO_ALWAYS_PROMPT");
  EXPECT_FALSE(job.allowDowngrade);
  // The quotes belong to the value: they keep a program name with a space together as one word of
  // the command line.
  EXPECT_EQ(job.cmdLine, "\"setup helper\" -finish");
  ASSERT_EQ(job.downloads.size(), 1u);
  const tag_Download& d = job.downloads[0];
  EXPECT_EQ(d.rebootTime, 90);
  EXPECT_EQ(d.calibrationTime, 120u);
  EXPECT_THAT(d.models, ElementsAre("Corvane Brivora 500 series", "Corvane Brivora 520 series"));
  EXPECT_EQ(d.firmware.programmingTime, 240);
  EXPECT_EQ(d.firmware.dateCode, "20260101");
  EXPECT_EQ(d.firmware.fileName, "firmware-20260101.rfu");
  EXPECT_THAT(d.firmware.exitStates, ElementsAre("jammed", "doorOpen"));
  EXPECT_THAT(d.firmware.waitStates, ElementsAre("processing", "calibrating"));
  // Every Localization adds a record to its Download, whereas the Download holds just one
  // firmware, as a plain member.
  ASSERT_EQ(d.localizations.size(), 2u);
  EXPECT_THAT(d.localizations[0].languages, ElementsAre("fr", "de", "it"));
  EXPECT_THAT(d.localizations[0].waitStates, IsEmpty());
  EXPECT_EQ(d.localizations[1].fileName, "loc-en.bin");
}

TEST(FwLocDlSectionTest, AllowDowngradeOnlyForExactlyTrue) {
  // The comparison takes the whole value with its case and without trimming, so a leading space is
  // enough to make it false.
  const std::pair<std::string, bool> cases[] = {
      {"true", true}, {"TRUE", false}, {"True", false}, {"1", false}, {" true", false}, {"yes", false}};
  for (const auto& [value, expected] : cases) {
    // A new job for each value keeps the true of the first case from showing up in the later ones.
    FwLocDl_PrintJob job;
    ASSERT_TRUE(job.Load_XML_Buffer("<FwLocDl allowDowngrade=\"" + value + "\"/>"));
    EXPECT_EQ(job.allowDowngrade, expected) << value;
  }
}

TEST(FwLocDlSectionTest, MisplacedElementsNumbersAndASecondFirmware) {
  FwLocDl_PrintJob job;
  // The orphans come before the first Download and late.rfu after the last one closes. A reader
  // that attached them to whichever record was latest would give the second Download a firmware
  // name. The other values probe the number parsing and the merging of two firmware elements.
  ASSERT_TRUE(job.Load_XML_Buffer(std::string(
      "<FwLocDl>"
      "<Firmware fileName=\"orphan.rfu\"/><Localization fileName=\"orphan.bin\"/>"
      "<Download rebootTime=\"90.9\" calibrationTime=\"-5\">"
      "<Firmware fileName=\"one.rfu\" dateCode=\"20250101\" exitStates=\"a\" waitStates=\"w1\"/>"
      "<Firmware fileName=\"two.rfu\" exitStates=\"b,c\" programmingTime=\"abc\"/>"
      "</Download>"
      "<Download rebootTime=\"1e3\" calibrationTime=\"99999999999\"/>"
      "<Firmware fileName=\"late.rfu\"/>"
      "<LaunchApp cmdLine=\"first\"/><Inner><LaunchApp cmdLine=\"nested\"/></Inner>"
      "</FwLocDl>")));
  ASSERT_EQ(job.downloads.size(), 2u);
  const tag_Firmware& f = job.downloads[0].firmware;
  // The fraction is cut off and not rounded: 90.9 gives 90, not 91.
  EXPECT_EQ(job.downloads[0].rebootTime, 90);
  EXPECT_EQ(job.downloads[0].calibrationTime, 0u);  // a negative time is clamped to 0
  EXPECT_EQ(f.fileName, "two.rfu");                  // single values overwritten
  EXPECT_EQ(f.dateCode, "20250101");                 // ... only when present
  // abc holds no number and gives 0 without making the load fail.
  EXPECT_EQ(f.programmingTime, 0);
  EXPECT_THAT(f.exitStates, ElementsAre("a", "b", "c"));  // lists extended
  EXPECT_THAT(f.waitStates, ElementsAre("w1"));
  EXPECT_TRUE(job.downloads[0].localizations.empty());
  // Exponents are understood, so 1e3 is 1000. A parser that stopped at the first character other
  // than a digit would give 1.
  EXPECT_EQ(job.downloads[1].rebootTime, 1000);
  // 99999999999 does not fit in 32 unsigned bits, so the value stops at the largest one,
  // 4294967295, and does not wrap around.
  EXPECT_EQ(job.downloads[1].calibrationTime, 4294967295u);
  // A Firmware directly under FwLocDl is not inside a Download: ignored.
  EXPECT_EQ(job.downloads[1].firmware.fileName, "");
  // The LaunchApp inside Inner comes later but is not a direct child, so it does not replace the
  // first one.
  EXPECT_EQ(job.cmdLine, "first");
}

TEST(SectionReadersTest, ATextThatDoesNotLoadLeavesEverythingEmpty) {
  AutoFwDl_PrintJob autoJob;
  CustomPrnDl_PrintJob customJob;
  FwLocDl_PrintJob locJob;
  // DownloadFile is not closed before AutoFwDl ends, so the text is not well-formed. The error
  // comes after a file name has already been seen, so a reader that stored values while parsing
  // would be left with a record. One text serves all three readers because parsing fails whatever
  // the root is called.
  const std::string broken = "<AutoFwDl><DownloadFile>x</AutoFwDl>";
  EXPECT_FALSE(autoJob.Load_XML_Buffer(broken));
  EXPECT_FALSE(customJob.Load_XML_Buffer(broken));
  EXPECT_FALSE(locJob.Load_XML_Buffer(broken));
  EXPECT_TRUE(autoJob.models.empty());
  EXPECT_TRUE(customJob.downloadFiles.empty());
  EXPECT_TRUE(locJob.downloads.empty());
}

}  // namespace
