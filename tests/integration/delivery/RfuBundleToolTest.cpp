// The rfu-bundle tool as a user runs it: `pack` writes a bundle the printer
// accepts, `inspect` tells a sound bundle from a damaged one, and a failed
// `pack` leaves nothing under the output name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "delivery/RFUPackager.h"
#include "tests/support/process/RunProgram.h"
#include "tools/bundle-check/BundleInspection.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::HasSubstr;

// The offset of the first data byte in a bundle.
constexpr std::size_t kHeaderAndWords = 107;
// The bytes that follow the padded data at the end of a bundle.
constexpr std::size_t kChecksum = 4;

// The same seed gives the same bytes on every run and platform, since the standard fixes this
// generator's output; the cast keeps the low eight bits of each number.
Bytes PatternBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(generator());
  return data;
}

class RfuBundleToolTest : public ::testing::Test {
 protected:
  RfuBundleToolTest() {
    // The process number keeps test processes that run at the same time apart, and the counter
    // separates the tests within one process.
    static int counter = 0;
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("rfu-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
  }
  ~RfuBundleToolTest() override {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Only builds the name, so it also serves for files that are meant to be missing.
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // The stream is a temporary and closes at the end of its statement, so the bytes are in the file
  // before the returned path reaches the tool.
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }
  Bytes Read(const std::string& path) const {
    const std::string text = ReadFileBytes(path);
    return Bytes(text.begin(), text.end());
  }

  // Runs the tool with the built-in service-mode value (no registry store)
  // and its log in the test's folder.
  ProgramResult Tool(const std::vector<std::string>& arguments) const {
    ProgramRun run;
    run.program = std::string(BUILD_BIN_DIR) + "/rfu-bundle";
    run.arguments = arguments;
    // The registry file does not exist unless a test writes one under this name, as the
    // service-mode test does.
    run.environment = {{"CORVANE_REGISTRY_FILE", Path("no-registry.reg")}, {"TMPDIR", folder_.string()}};
    return RunProgram(run);
  }
  // Packs the two files into a bundle under `out`; the test fails when the
  // tool does.
  Bytes Pack(const Bytes& localization, const Bytes& firmware, const std::string& out) const {
    const ProgramResult result = Tool({"pack", Write("loc.bin", localization), Write("fw.rfu", firmware), Path(out)});
    // A fatal assertion cannot be used in a function that returns a value, so the caller goes on
    // with whatever was read.
    EXPECT_TRUE(result.exited && result.exitStatus == 0) << result.output << result.errors;
    return Read(Path(out));
  }

  std::filesystem::path folder_;
};

struct Sizes {
  std::size_t localization;
  std::size_t firmware;
};

class RfuBundlePackTest : public RfuBundleToolTest, public ::testing::WithParamInterface<Sizes> {};

TEST_P(RfuBundlePackTest, PackWritesABundleThatInspectAccepts) {
  const Bytes localization = PatternBytes(GetParam().localization, 1);
  const Bytes firmware = PatternBytes(GetParam().firmware, 2);
  const Bytes bundle = Pack(localization, firmware, "bundle.rfu");

  const std::size_t dataSize = localization.size() + firmware.size();
  // Rounds up to whole 32-bit words: 11 bytes give 14 / 4 = 3 words, so 12 bytes, while 20 bytes
  // give 23 / 4 = 5 words and stay 20.
  const std::size_t padded = (dataSize + 3) / 4 * 4;
  ASSERT_EQ(bundle.size(), kHeaderAndWords + padded + kChecksum);
  bundle_check::InspectionOptions options;
  options.expectedServiceMode = RFUPackager::kDefaultServiceModeValue;
  const bundle_check::BundleInspection found = bundle_check::InspectBundle(bundle, options);
  EXPECT_TRUE(found.IsValid()) << found.FaultList();
  EXPECT_EQ(found.dataOffset, kHeaderAndWords);
  EXPECT_EQ(found.dataWordCount, padded / 4);
  Bytes expected = localization;
  expected.insert(expected.end(), firmware.begin(), firmware.end());
  // The padding bytes must be zero, so they are compared along with the data.
  expected.resize(padded, 0);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bundle.begin() + kHeaderAndWords));

  // The checker was called directly above; this runs the same bundle through the command and its
  // exit status.
  const ProgramResult inspected = Tool({"inspect", Path("bundle.rfu")});
  EXPECT_TRUE(inspected.exited);
  EXPECT_EQ(inspected.exitStatus, 0) << inspected.output << inspected.errors;
  EXPECT_THAT(inspected.output, HasSubstr("OK"));
}

INSTANTIATE_TEST_SUITE_P(Files, RfuBundlePackTest,
                         ::testing::Values(Sizes{5, 6},          // one byte of padding: 123 bytes in all
                                           Sizes{8, 12},         // already whole words: no padding
                                           Sizes{0, 7},          // no localization data
                                           Sizes{2 * 1024 * 1024 + 1, 3 * 1024 * 1024 + 2}),
                         [](const auto& info) {
                           return "Localization" + std::to_string(info.param.localization) + "Firmware" +
                                  std::to_string(info.param.firmware);
                         });

// Odd service-mode settings in the registry store: the tool packs with the
// built-in value instead, so the bundle keeps its layout and both the checker
// and the tool's own inspect accept it.
struct ServiceModeSetting {
  const char* name;
  const char* value;
  // The value the bundle must carry: the setting itself when it is accepted, or else the built-in
  // one.
  const char* inHeader;
};

// Only the first setting is used as it stands. The others each break the form in one way or more:
// length, letter case, or a character that is no plain capital. The last one looks nine letters
// long but takes ten bytes in UTF-8, so it would shift what follows it in the header.
const ServiceModeSetting kServiceModeSettings[] = {
    {"NineUpperCaseLetters", "QUENTORAX", "QUENTORAX"},
    {"ThreeCharacters", "ab!", "KRYNDOLAX"},
    {"TooLong", "QUENTORAXQUENTORAX", "KRYNDOLAX"},
    {"LowerCase", "quentorax", "KRYNDOLAX"},
    {"Punctuation", "QUENT-RAX", "KRYNDOLAX"},
    {"NonAscii", "QU\xC3\x89NTORAX", "KRYNDOLAX"},
};

class RfuBundleServiceModeTest : public RfuBundleToolTest,
                                 public ::testing::WithParamInterface<ServiceModeSetting> {};

TEST_P(RfuBundleServiceModeTest, OddSettingsNeverShiftTheHeader) {
  const ServiceModeSetting& c = GetParam();
  // This is the path that Tool hands over as the registry store, so the file must be there before
  // Pack runs the tool.
  std::ofstream(Path("no-registry.reg"), std::ios::binary)
      << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
      << "\"ServiceModeValue\"=\"" << c.value << "\"\r\n";
  const Bytes bundle = Pack(PatternBytes(5, 7), PatternBytes(6, 8), "bundle.rfu");
  // 107 bytes before the data, 11 data bytes padded to 12, and 4 of checksum: the same size for
  // every setting.
  ASSERT_EQ(bundle.size(), 123u);
  bundle_check::InspectionOptions options;
  options.expectedServiceMode = c.inHeader;
  const bundle_check::BundleInspection found = bundle_check::InspectBundle(bundle, options);
  EXPECT_TRUE(found.IsValid()) << found.FaultList();
  EXPECT_EQ(found.serviceModeValue, c.inHeader);

  const ProgramResult inspected = Tool({"inspect", Path("bundle.rfu")});
  EXPECT_EQ(inspected.exitStatus, 0) << inspected.output << inspected.errors;
  const std::string log = ReadUtf16LeFile(Path("rfu-bundle.log"));
  // The setting's text must stay out of the log, whether it was used or refused.
  EXPECT_EQ(log.find(c.value), std::string::npos) << log;
  // Made a string first so that the characters are compared and not the two pointers.
  const bool refused = std::string(c.value) != c.inHeader;
  // Checks both ways: the refusal is logged for a refused setting and absent for an accepted one.
  EXPECT_EQ(log.find("ServiceModeValue setting was refused") != std::string::npos, refused) << log;
}

INSTANTIATE_TEST_SUITE_P(Settings, RfuBundleServiceModeTest, ::testing::ValuesIn(kServiceModeSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// A bundle damaged after it was written is refused, with the fault named.
struct Damage {
  const char* name;
  // Changes the bundle in place and may shorten it.
  std::function<void(Bytes&)> apply;
  const char* fault;
};

// The offsets fit the bundle the test packs: 3001 + 5002 = 8003 data bytes, padded to 8004, make
// 8115 in all. Cutting one byte leaves a broken word, whereas cutting four leaves whole words, one
// fewer than the header's count. A cut at 109 bytes leaves no room for the checksum.
const Damage kDamages[] = {
    {"FlippedDataByte", [](Bytes& b) { b[kHeaderAndWords + 1000] ^= 0x01; }, "checksum"},
    {"FlippedChecksumByte", [](Bytes& b) { b[b.size() - 1] ^= 0x80; }, "checksum"},
    {"LastByteCut", [](Bytes& b) { b.pop_back(); }, "padding"},
    {"LastWordCut", [](Bytes& b) { b.resize(b.size() - 4); }, "word-count"},
    {"CutInTheHeader", [](Bytes& b) { b.resize(60); }, "truncated"},
    {"CutAfterTheHeader", [](Bytes& b) { b.resize(kHeaderAndWords + 2); }, "truncated"},
    {"WordCountOneTooMany", [](Bytes& b) { ++b[95]; }, "word-count"},
};

class RfuBundleInspectTest : public RfuBundleToolTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(RfuBundleInspectTest, InspectRefusesADamagedCopy) {
  Bytes bundle = Pack(PatternBytes(3001, 3), PatternBytes(5002, 4), "bundle.rfu");
  // The damage functions index into the bundle and shorten it, which an empty one would not allow.
  ASSERT_FALSE(bundle.empty());
  GetParam().apply(bundle);

  const ProgramResult result = Tool({"inspect", Write("damaged.rfu", bundle)});
  EXPECT_TRUE(result.exited);
  // Exactly 1, so that a tool that ends in some other way does not pass for one that found the
  // damage.
  EXPECT_EQ(result.exitStatus, 1) << result.output << result.errors;
  EXPECT_THAT(result.errors, HasSubstr(GetParam().fault));
}

INSTANTIATE_TEST_SUITE_P(Damages, RfuBundleInspectTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is left under the output name (nor a part of it beside it) when
// pack cannot finish.
struct PackFault {
  const char* name;
  const char* localization;
  const char* firmware;
  const char* out;
};

// Each case has a single cause of failure: one input that is not there, or an output folder that
// does not exist.
const PackFault kPackFaults[] = {
    {"MissingLocalization", "missing-loc.bin", "fw.rfu", "bundle.rfu"},
    {"MissingFirmware", "loc.bin", "missing-fw.rfu", "bundle.rfu"},
    {"OutputFolderMissing", "loc.bin", "fw.rfu", "no-such-folder/bundle.rfu"},
};

class RfuBundlePackFaultTest : public RfuBundleToolTest, public ::testing::WithParamInterface<PackFault> {};

TEST_P(RfuBundlePackFaultTest, PackFailsAndLeavesNoOutput) {
  // Both inputs are written for every case; a case with a missing file names one that was not
  // written.
  Write("loc.bin", PatternBytes(100, 5));
  Write("fw.rfu", PatternBytes(200, 6));
  const PackFault& c = GetParam();

  const ProgramResult result = Tool({"pack", Path(c.localization), Path(c.firmware), Path(c.out)});
  EXPECT_TRUE(result.exited);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_THAT(result.errors, HasSubstr("rfu-bundle: cannot"));
  EXPECT_FALSE(std::filesystem::exists(Path(c.out)));
  // The name with ".partial" is checked too, so that an unfinished bundle is not left beside the
  // output.
  EXPECT_FALSE(std::filesystem::exists(Path(std::string(c.out) + ".partial")));
}

INSTANTIATE_TEST_SUITE_P(Faults, RfuBundlePackFaultTest, ::testing::ValuesIn(kPackFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
