// The bundle byte for byte.
#include "delivery/RFUPackager.h"

#include <gmock/gmock.h>

#include "DeliveryFixture.h"
#include "tests/support/platform/system/WatchedFifo.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Reads four bytes with the lowest first, so 03 00 00 00 gives 3. Each byte is widened to uint32_t
// before its shift, because a plain byte would be promoted to signed int and a top byte of 0x80 or
// more does not fit there after a shift by 24. There is no bounds check, so the tests assert the
// stream's size before they read a word.
uint32_t WordAt(const ByteStream& s, std::size_t at) {
  return uint32_t{s[at]} | uint32_t{s[at + 1]} << 8 | uint32_t{s[at + 2]} << 16 | uint32_t{s[at + 3]} << 24;
}

// Exactly 95 bytes: 46 for the first line, 39 for the second and 10 for the last. The offsets in
// the tests rest on this length: three words follow at 95, 99 and 103, and the data begins at 107.
const std::string kHeader =
    "\x1B%-12345X@PJL DEFAULT SERVICEMODE = KRYNDOLAX\n@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS\n\x1B%-12345X\n";

class RFUPackagerTest : public DeliveryFixture {
 protected:
  // Hands back whatever was written, even when package fails, so a caller that cares passes ok.
  // The packager is built anew on each call, which lets a test change a setting first and see its
  // effect here.
  ByteStream Package(const std::string& localization, const std::string& firmware, bool* ok = nullptr) {
    RFUPackager packager(&app);
    ByteStream stream;
    const bool result = packager.package(stream, Path(File("loc.bin", localization)), Path(File("fw.rfu", firmware)));
    if (ok) *ok = result;
    return stream;
  }
};

TEST_F(RFUPackagerTest, FivePlusSixBytes) {
  bool ok = false;
  const ByteStream b = Package("hello", "world!", &ok);
  ASSERT_TRUE(ok);
  // 95 header bytes, 12 for the three words, 11 of data, 1 of padding and 4 for the checksum make
  // 123.
  ASSERT_EQ(b.size(), 123u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 95), kHeader);
  // The count covers the padded data only: 5 + 6 is 11, padded to 12, and 12 / 4 is 3.
  EXPECT_EQ(WordAt(b, 95), 3u);
  EXPECT_EQ(WordAt(b, 99), 0x8000u);
  EXPECT_EQ(WordAt(b, 103), 0u);
  EXPECT_EQ(std::string(b.begin() + 107, b.begin() + 118), "helloworld!");
  EXPECT_EQ(b[118], 0);
  uint32_t sum = 0;
  for (char c : std::string("helloworld!")) sum += static_cast<uint8_t>(c);
  EXPECT_EQ(WordAt(b, 119), sum);
  EXPECT_THAT(fake.LogLines(), Contains("RFUPackager -package File sizes (bytes): Localization 5, Firmware 6"));
  EXPECT_THAT(fake.LogLines(), Contains("RFUPackager -package Total file size padded 12 bytes or 3 words"));
}

TEST_F(RFUPackagerTest, PaddingAndSizes) {
  struct Case {
    std::size_t localization, firmware, padding;
  };
  // (Empty firmware is refused: see RefusedPackingTest.)
  const Case cases[] = {{4, 8, 0}, {0, 6, 2}, {1, 2, 1}, {0, 1, 3}};
  for (const Case& c : cases) {
    const ByteStream b = Package(std::string(c.localization, 'L'), std::string(c.firmware, 'F'));
    const std::size_t data = c.localization + c.firmware;
    ASSERT_EQ(b.size(), 111 + data + c.padding) << c.localization << "+" << c.firmware;
    EXPECT_EQ(WordAt(b, 95), (data + c.padding) / 4);
    for (std::size_t i = 0; i < c.padding; ++i) EXPECT_EQ(b[107 + data + i], 0);
    EXPECT_EQ(WordAt(b, b.size() - 4), c.localization * 'L' + c.firmware * 'F');
  }
}

TEST_F(RFUPackagerTest, ChecksumAboveTwoToTheThirtyOne) {
  // 8.5 million bytes of 0xFF sum to more than 2^31 and less than 2^32.
  const std::size_t n = 8'500'000;
  const ByteStream b = Package(std::string(n / 2, '\xFF'), std::string(n / 2, '\xFF'));
  ASSERT_EQ(b.size(), 111 + n);
  // 8,500,000 * 255 is 2,167,500,000, which a signed 32-bit sum could not hold. The data is a
  // multiple of four bytes long, so the length above has no padding in it.
  EXPECT_EQ(WordAt(b, b.size() - 4), static_cast<uint32_t>(n * 255u));
  EXPECT_GT(WordAt(b, b.size() - 4), 0x80000000u);
}

TEST_F(RFUPackagerTest, MissingFilesAndShrunkenFiles) {
  RFUPackager packager(&app);
  ByteStream stream;
  EXPECT_FALSE(packager.package(stream, Path(File("loc.bin", "abc")), Path("missing.rfu")));
  EXPECT_EQ(std::string(stream.begin(), stream.end()), kHeader);  // no size words
  EXPECT_THAT(fake.LogLines(), Contains("RFUPackager -fileSize Unable to open file [" + Path("missing.rfu") + "]"));

  ByteStream single{1, 2, 3};
  EXPECT_FALSE(packager.addFile(single, Path("missing.rfu")));
  EXPECT_EQ(single, (ByteStream{1, 2, 3}));
  EXPECT_TRUE(packager.addFile(single, Path(File("page.prn", "PAGE"))));
  EXPECT_EQ(std::string(single.begin() + 3, single.end()), "PAGE");

  // A file that yields fewer bytes than measured fails; no zeros stand in.
  ByteStream bundle{9};
  uint32_t checksum = 77;
  EXPECT_FALSE(packager.addFile(Path(File("short.bin", "12345")), 8, bundle, checksum));
  EXPECT_EQ(bundle, ByteStream{9});
  EXPECT_EQ(checksum, 77u);
  EXPECT_THAT(fake.LogLines().back(), HasSubstr("has 5 bytes, not the 8 measured, not packed"));
}

// Files that must not go into a bundle: firmware of no bytes, a name that is
// no regular file (opened without waiting for a FIFO's writer), and a file
// that grows while it is read (the kernel's /proc files are measured as
// empty and then give their text, as a file still being copied would).
struct RefusedPackingCase {
  const char* name;
  const char* localization;  // a file beside the program, or "@fifo", "@folder", or an absolute path
  const char* firmware;
  const char* line;  // the reason in the log
  bool emptyFirmware;
};

const RefusedPackingCase kRefusedPackingCases[] = {
    {"EmptyFirmware", "loc", "", "] is empty, no bundle", true},
    {"EmptyFirmwareAndLocalization", "", "", "] is empty, no bundle", true},
    {"FirmwareIsAFolder", "loc", "@folder", "] is a folder, not a file", false},
    {"FirmwareIsAFifo", "loc", "@fifo", "] is not a regular file (a FIFO, a device or a socket)", false},
    {"LocalizationIsAFifo", "@fifo", "firmware", "] is not a regular file (a FIFO, a device or a socket)", false},
    {"FirmwareIsADevice", "loc", "/dev/zero", "] is not a regular file (a FIFO, a device or a socket)", false},
    {"LocalizationGrowsWhileRead", "/proc/self/cmdline", "firmware", "grew while it was read, not packed", false},
};

class RefusedPackingTest : public DeliveryFixture, public ::testing::WithParamInterface<RefusedPackingCase> {
 protected:
  // The full name of a file the case asks for.
  std::string Prepare(const std::string& what, const std::string& name) {
    if (what == "@fifo") {
      fifo = std::make_unique<WatchedFifo>(folder / name);
      EXPECT_TRUE(fifo->Made());
      return Path(name);
    }
    if (what == "@folder") {
      std::filesystem::create_directory(folder / name);
      return Path(name);
    }
    if (!what.empty() && what[0] == '/') return what;
    return Path(File(name, what));
  }
  std::unique_ptr<WatchedFifo> fifo;
};

TEST_P(RefusedPackingTest, NothingIsPacked) {
  const RefusedPackingCase& c = GetParam();
  for (const std::string what : {c.localization, c.firmware}) {
    const bool ofThisSystem = what == "@fifo" || (!what.empty() && what[0] == '/');
    if (ofThisSystem && (!WatchedFifo::kAvailable || (what[0] == '/' && !std::filesystem::exists(what)))) {
      GTEST_SKIP() << what << ": not on this system";
    }
  }
  const std::string localization = Prepare(c.localization, "loc.bin");
  const std::string firmware = Prepare(c.firmware, "fw.rfu");
  RFUPackager packager(&app);
  ByteStream stream;
  EXPECT_FALSE(packager.package(stream, localization, firmware));
  EXPECT_EQ(packager.EmptyFirmware(), c.emptyFirmware);
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(c.line)));
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the packer waited for a writer of the FIFO";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedPackingTest, ::testing::ValuesIn(kRefusedPackingCases),
                         [](const ::testing::TestParamInfo<RefusedPackingCase>& info) { return info.param.name; });

TEST_F(RFUPackagerTest, TheSingleFileFormRefusesWhatTheBundleRefuses) {
  if (!WatchedFifo::kAvailable) GTEST_SKIP() << "no FIFOs or devices on this system";
  WatchedFifo fifo(folder / "fifo.bin");
  ASSERT_TRUE(fifo.Made());
  std::filesystem::create_directory(folder / "sub");
  RFUPackager packager(&app);
  for (const std::string& name : {Path("fifo.bin"), Path("sub"), std::string("/dev/zero")}) {
    ByteStream single{1, 2};
    EXPECT_FALSE(packager.addFile(single, name)) << name;
    EXPECT_EQ(single, (ByteStream{1, 2})) << name;
    EXPECT_THAT(fake.LogLines(), Contains("RFUPackager -addFile Unable to open file " + name));
  }
  EXPECT_FALSE(fifo.Released());
  if (std::filesystem::exists("/proc/self/cmdline")) {
    ByteStream single;
    EXPECT_FALSE(packager.addFile(single, "/proc/self/cmdline"));
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(fake.LogLines().back(),
              "RFUPackager -addFile File /proc/self/cmdline grew while it was read, not packed");
  }
}

TEST_F(RFUPackagerTest, FilesThatFitTheWordCountButNotOneJobAreRefusedUnread) {
  // 2 GiB + (2 GiB - 8) bytes: the padded data still fits the 32-bit word
  // count, but with the header the bundle would pass the 32-bit job length.
  // Sparse files: nothing is read before the refusal.
  const std::string localization = Path(File("big-loc.bin", ""));
  const std::string firmware = Path(File("big-fw.rfu", ""));
  std::filesystem::resize_file(localization, 1ull << 31);
  // Together 4,294,967,288 bytes, already a multiple of four and just below 2^32. The other 111
  // bytes of a bundle bring it to 4,294,967,399, past the largest 32-bit value of 4,294,967,295.
  std::filesystem::resize_file(firmware, (1ull << 31) - 8);
  RFUPackager packager(&app);
  ByteStream stream;
  EXPECT_FALSE(packager.package(stream, localization, firmware));
  EXPECT_EQ(std::string(stream.begin(), stream.end()), kHeader);
  EXPECT_EQ(fake.LogLines().back(), "RFUPackager -package The two files together are too large for a bundle");
}

// The header's offsets and length hold for a nine-letter value only: any
// other setting is refused, without its value in the log, and the built-in
// value keeps the bundle at its 123 bytes for 5 + 6 bytes of data.
struct ServiceModeCase {
  const char* name;
  const char* registryData;  // the value's data as the .reg file writes it
  const char* expected;      // the value in the header
};

const ServiceModeCase kServiceModeCases[] = {
    {"NineUpperCaseLetters", "\"QUENTORAX\"", "QUENTORAX"},
    {"Short", "\"ab!\"", "KRYNDOLAX"},
    {"EightLetters", "\"QUENTORA\"", "KRYNDOLAX"},
    {"TenLetters", "\"QUENTORAXX\"", "KRYNDOLAX"},
    {"LowerCase", "\"quentorax\"", "KRYNDOLAX"},
    {"OneLowerCaseLetter", "\"QUENTORAx\"", "KRYNDOLAX"},
    {"Punctuation", "\"QUENT!RAX\"", "KRYNDOLAX"},
    {"Digit", "\"QUENT0RAX\"", "KRYNDOLAX"},
    {"Blank", "\"QUENT RAX\"", "KRYNDOLAX"},
    {"NonAsciiLetter", "\"QUENT\xC3\x96RAX\"", "KRYNDOLAX"},  // nine characters, ten bytes
    {"NonAsciiShorter", "\"QUENT\xC3\x96RA\"", "KRYNDOLAX"},  // eight characters, nine bytes
    {"Empty", "\"\"", "KRYNDOLAX"},
    {"NotAString", "dword:00000001", "KRYNDOLAX"},
};

class ServiceModeSettingTest : public RFUPackagerTest, public ::testing::WithParamInterface<ServiceModeCase> {};

TEST_P(ServiceModeSettingTest, OnlyNineUpperCaseLettersReachTheHeader) {
  const ServiceModeCase& c = GetParam();
  // The setting has to be in the registry before Package builds its packager.
  fake.WriteRegistry(std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n\"ServiceModeValue\"=") +
                     c.registryData + "\r\n");
  bool ok = false;
  const ByteStream b = Package("hello", "world!", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(b.size(), 123u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 46),
            std::string("\x1B%-12345X@PJL DEFAULT SERVICEMODE = ") + c.expected + "\n");
  EXPECT_EQ(std::string(b.begin() + 46, b.begin() + 95), kHeader.substr(46));
  EXPECT_EQ(WordAt(b, 95), 3u);
  EXPECT_EQ(std::string(b.begin() + 107, b.begin() + 118), "helloworld!");

  // No case sets the built-in value itself, so seeing it in the header proves a refusal. A new
  // case that did would be wrongly expected to log one.
  const bool refused = std::string(c.expected) == RFUPackager::kDefaultServiceModeValue;
  const std::string refusal = "the ServiceModeValue setting was refused";
  if (refused) {
    EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(refusal)));
  } else {
    EXPECT_THAT(fake.LogText(), Not(HasSubstr(refusal)));
  }
  // The setting's text is never logged, whether taken or refused.
  const std::string data = c.registryData;
  // Strips the quotes around a string value. The dword case and the empty string both give an
  // empty text, which must be skipped because every log contains the empty string.
  const std::string text = data.front() == '"' ? data.substr(1, data.size() - 2) : "";
  if (!text.empty()) {
    EXPECT_THAT(fake.LogText(), Not(HasSubstr(text)));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, ServiceModeSettingTest, ::testing::ValuesIn(kServiceModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RFUPackagerTest, APackagerGivenAnOddValueUsesTheBuiltInOne) {
  // This constructor takes the value directly instead of the app, and the same check applies to
  // it, so the rule cannot be bypassed by leaving out the registry.
  RFUPackager packager(app.Log(), "ab!");
  EXPECT_EQ(packager.HeaderLines(), kHeader);
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr("the ServiceModeValue setting was refused")));
  EXPECT_THAT(fake.LogText(), Not(HasSubstr("ab!")));
}

}  // namespace
