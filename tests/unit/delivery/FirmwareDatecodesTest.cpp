#include <gmock/gmock.h>

#include "DeliveryFixture.h"
#include "delivery/DatecodeLineReader.h"
#include "tools/bundle-check/FirmwareDatecode.h"

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

class FirmwareDatecodesTest : public DeliveryFixture {};

TEST_F(FirmwareDatecodesTest, DatecodeLineInTheFirmwareFile) {
  struct Case {
    std::string content;
    bool found;
    std::string datecode;
  };
  const std::string token17 = "DATECODE=20260101";
  std::string line50, line51;
  for (int i = 1; i < 50; ++i) line50 += "filler line\n";
  line51 = line50 + "x\n";
  const Case cases[] = {
      {"@PJL COMMENT " + token17 + "\r\nbinary", true, "20260101"},
      {token17 + "\n", false, ""},                  // exactly 17 characters: not taken
      {"x" + token17 + "\n", true, "20260101"},     // 18 characters: taken
      {"DATECODE=2026 0101x\n", true, "26 0101x"},  // the last eight, whatever they are
      // Lengths count characters, not bytes (the test runs in the C locale,
      // where UTF-8 text passes unchanged).
      {"DATECODE=2026010\u00e9\n", false, ""},                 // 17 characters, 18 bytes: not taken
      {"\u00e9DATECODE=20260101\n", true, "20260101"},         // 18 characters: taken
      {"xDATECODE=2026010\u00e9\n", true, "2026010\u00e9"},   // the last eight characters
      {line50 + "@" + token17 + "\n", true, "20260101"},
      {line51 + "@" + token17 + "\n", false, ""},
      {std::string(3u << 20, 'z') + "\n@" + token17 + "\n", true, "20260101"},
      {"", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string datecode = "unset";
    const std::string name = File("fw" + std::to_string(n++) + ".rfu", c.content);
    EXPECT_EQ(app.ReadDateCodeFromRFUFile(name, datecode), c.found) << n;
    if (c.found) {
      EXPECT_EQ(datecode, c.datecode) << n;
    }
  }
  std::string datecode;
  EXPECT_FALSE(app.ReadDateCodeFromRFUFile("missing.rfu", datecode));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- ReadDateCodeFromRFUFile - Can't open file " + Path("missing.rfu") + ", error = 2\n"));
}

// Lines of any length are judged by the rule, as the printer and the
// simulator's bundle checker judge them: a long datecode line is taken, its
// last eight characters are the datecode, and a later line never counts.
TEST_F(FirmwareDatecodesTest, LongLinesAreJudgedLikeShortOnes) {
  struct Case {
    std::string content;
    bool found;
    std::string datecode;
  };
  const std::string token17 = "DATECODE=20260101";
  const std::string later = "\n@DATECODE=20270101\n";
  const std::string big(2u << 20, 'z');
  const std::size_t kept = DatecodeLineReader::kKeptStart;
  std::string line50;
  for (int i = 1; i < 50; ++i) line50 += "filler line\n";
  const Case cases[] = {
      {big + token17 + later, true, "20260101"},
      {"@DATECODE=" + big + "20260101\r\n", true, "20260101"},
      {"@DATECODE=" + big + "2026010\u00e9" + later, true, "2026010\u00e9"},
      {big + later, true, "20270101"},
      // The token across the reader's buffer boundary.
      {std::string((1u << 16) - 4, 'z') + "DATECODE=" + big + "20260101\n", true, "20260101"},
      // At the edge of the kept start, with and without CR.
      {std::string(kept - token17.size(), 'y') + token17 + "\n", true, "20260101"},
      {std::string(kept - token17.size(), 'y') + token17 + "\r\n", true, "20260101"},
      {std::string(kept + 1 - token17.size(), 'y') + token17 + "\r\n", true, "20260101"},
      {line50 + big + token17 + "\n", true, "20260101"},
      {line50 + big + "\n@" + token17 + "\n", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string datecode = "unset";
    const std::string name = File("long" + std::to_string(n++) + ".rfu", c.content);
    EXPECT_EQ(app.ReadDateCodeFromRFUFile(name, datecode), c.found) << n;
    const std::optional<std::string> checker = bundle_check::FindDatecode(
        std::span(reinterpret_cast<const std::uint8_t*>(c.content.data()), c.content.size()));
    EXPECT_EQ(checker.has_value(), c.found) << n;
    if (c.found) {
      EXPECT_EQ(datecode, c.datecode) << n;
      EXPECT_EQ(checker.value_or(""), c.datecode) << n;
    }
  }
}

TEST_F(FirmwareDatecodesTest, ComparisonAndRejections) {
  File("fw.rfu", "@PJL COMMENT DATECODE=20260101\n");
  File("blanks.rfu", "@PJL COMMENT DATECODE=2026010 \n");
  File("accent.rfu", "@PJL COMMENT DATECODE=2026010\u00e9\n");
  struct Case {
    std::string device, file, fileName;
    bool result;
    uint32_t deviceValue, fileValue;
    std::string line;
  };
  const Case cases[] = {
      {"20250101", "", "fw.rfu", true, 20250101, 20260101, "Device FW datecode older than File FW datecode."},
      {"20260101", "20260101", "missing.rfu", true, 20260101, 20260101,
       "Device FW datecode and File FW datecode equal."},
      {"20270101", "", "fw.rfu", true, 20270101, 20260101, "Device FW datecode newer than File FW datecode."},
      {"2025010", "", "fw.rfu", false, 0, 0, "Either Product datecode or the new datecode is not 8 chars long. No update."},
      {"2025O101", "", "fw.rfu", false, 0, 0, "Either Product datecode or the new datecode is not a number. No update."},
      // Eight characters, nine bytes: counted as characters, so not a number.
      {"2025010\u00e9", "", "fw.rfu", false, 0, 0,
       "Either Product datecode or the new datecode is not a number. No update."},
      {"20250101", "", "blanks.rfu", false, 0, 0,
       "Either Product datecode or the new datecode is not a number. No update."},
      // The file's last eight characters hold a letter: not a number.
      {"20250101", "", "accent.rfu", false, 0, 0,
       "Either Product datecode or the new datecode is not a number. No update."},
      {"20250101", "", "missing.rfu", false, 0, 0, "FW file [missing.rfu] does not exist."},
  };
  for (const Case& c : cases) {
    uint32_t device = 0, file = 0;
    EXPECT_EQ(app.GetFWDateCodes(c.device, c.file, c.fileName, device, file), c.result) << c.line;
    EXPECT_EQ(device, c.deviceValue) << c.line;
    EXPECT_EQ(file, c.fileValue) << c.line;
    EXPECT_THAT(fake.LogLines().back(), HasSubstr(c.line));
  }
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- GetFWDateCodes - Device FW datecode 20250101. File FW datecode 20260101."));
}

}  // namespace
