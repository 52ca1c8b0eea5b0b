// The registry of the Windows program against the system's registry: each
// test works below a key of its own under the current user's software key,
// removed again at the end.
#include "platform/win32/Win32Registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/text/TextConversion.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Checks Win32Registry by writing through one route and reading through another where that
// matters. The fixture roots registry_ at base_, so paths in the tests are relative to it, while
// WriteRaw goes around the class to plant types and malformed texts that SetString does not
// produce. Values are compared as raw bytes, with TextBytes and TerminatedText building the
// expected UTF-16. The final test uses a default-constructed registry without the fixture and just
// reads, because its root is the real machine hive.
class Win32RegistryTest : public ::testing::Test {
 protected:
  // The process id separates concurrent runs and the test name separates tests: process 4312
  // running MissingKeysAndValuesAreNotFound would get
  // Software\CorvaneTests\4312-MissingKeysAndValuesAreNotFound.
  Win32RegistryTest()
      : base_("Software\\CorvaneTests\\" + std::to_string(::GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()),
        registry_(HKEY_CURRENT_USER, base_) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(base_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    if (key != nullptr) ::RegCloseKey(key);
  }
  // RegDeleteTreeW removes the key together with its subkeys and values; the shared CorvaneTests
  // parent stays.
  ~Win32RegistryTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, ToWide(base_).c_str()); }

  // Writes a value of any type straight through the system's calls.
  void WriteRaw(const std::string& path, const std::string& name, DWORD type, const std::vector<uint8_t>& data) {
    HKEY key = nullptr;
    // Creates the key if it is missing, so callers need no CreateKey first. A failed ASSERT leaves
    // this helper, not the test that called it.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(base_ + "\\" + path).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, ToWide(name).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  // UTF-16 little-endian without a terminator: "USB001" gives 12 bytes.
  static std::vector<uint8_t> TextBytes(const std::string& utf8) {
    const std::string bytes = Utf8ToUtf16LeBytes(utf8);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  static std::vector<uint8_t> TerminatedText(const std::string& utf8) {
    std::vector<uint8_t> bytes = TextBytes(utf8);
    // Two zero bytes make one UTF-16 NUL, so "USB001" grows from 12 to 14 bytes.
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
  }

  // Must stay declared before registry_, which is constructed from it; members are initialised in
  // declaration order.
  std::string base_;
  Win32Registry registry_;
};

TEST_F(Win32RegistryTest, CreateKeyMakesTheMissingParentsOnce) {
  EXPECT_EQ(registry_.OpenKey("Vendor\\Product\\Settings"), RegStatus::NotFound);
  EXPECT_NE(registry_.LastProblem().find("Vendor\\Product\\Settings"), std::string::npos) << registry_.LastProblem();
  bool created = false;
  EXPECT_EQ(registry_.CreateKey("Vendor\\Product\\Settings", &created), RegStatus::Ok);
  EXPECT_TRUE(created);
  // A successful call clears the problem text that the failed OpenKey left behind.
  EXPECT_EQ(registry_.LastProblem(), "");
  // An existing key is still a success; the flag alone tells it from a new one, and it is reset to
  // false here.
  EXPECT_EQ(registry_.CreateKey("Vendor\\Product\\Settings", &created), RegStatus::Ok);
  EXPECT_FALSE(created);
  EXPECT_EQ(registry_.OpenKey("Vendor\\Product"), RegStatus::Ok);
  // Key paths are compared without regard to case.
  EXPECT_EQ(registry_.OpenKey("VENDOR\\product\\settings"), RegStatus::Ok);
  EXPECT_EQ(registry_.CreateKey("vendor\\PRODUCT", &created), RegStatus::Ok);
  EXPECT_FALSE(created);
}

TEST_F(Win32RegistryTest, StringsComeBackAsTheyWereWritten) {
  // The created flag is optional: null is accepted when the caller does not need it.
  ASSERT_EQ(registry_.CreateKey("Printer", nullptr), RegStatus::Ok);
  // The four-byte UTF-8 character needs a surrogate pair in UTF-16, and the long text takes 80002
  // bytes with its terminator, more than a 64 KB buffer holds.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Empty", ""},
      {"Ascii", "192.168.0.7"},
      {"Latin", "Größe café"},
      {"Wide", "日本語のプリンター"},
      {"Astral", "emoji \xF0\x9F\x96\xA8 printer"},
      {"Long", std::string(40000, 'x')},
      {"Name with blanks and = signs", "a=b"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    ASSERT_EQ(registry_.SetString("Printer", name, text), RegStatus::Ok) << registry_.LastProblem();
    RegValue value;
    ASSERT_EQ(registry_.QueryValue("Printer", name, value), RegStatus::Ok) << registry_.LastProblem();
    EXPECT_EQ(value.type, RegType::Sz);
    EXPECT_EQ(value.data, TerminatedText(text));
  }
  // Value names, too, are compared without regard to case; a write replaces.
  ASSERT_EQ(registry_.SetString("Printer", "ASCII", "10.0.0.1"), RegStatus::Ok);
  RegValue value;
  ASSERT_EQ(registry_.QueryValue("printer", "ascii", value), RegStatus::Ok);
  // The stored bytes include the terminator, so the conversion stops at the NUL to give back the
  // plain text.
  EXPECT_EQ(Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end())), "10.0.0.1");
}

TEST_F(Win32RegistryTest, ValuesOfOtherTypesKeepTheirBytes) {
  struct Case {
    const char* name;
    DWORD written;
    std::vector<uint8_t> data;
    RegType type;
    std::vector<uint8_t> read;
  };
  // A text is completed to whole UTF-16 units and then terminated: the three bytes of "Odd" get
  // one zero to finish the B and two more as NUL, six in all. REG_EXPAND_SZ keeps its %TEMP%
  // unexpanded, and REG_QWORD is reported as None with its eight bytes intact.
  const std::vector<Case> cases = {
      {"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, RegType::Dword, {0x78, 0x56, 0x34, 0x12}},
      {"Expand", REG_EXPAND_SZ, TerminatedText("%TEMP%\\x"), RegType::ExpandSz, TerminatedText("%TEMP%\\x")},
      {"Binary", REG_BINARY, {0, 1, 2, 0xff}, RegType::Binary, {0, 1, 2, 0xff}},
      // An installer may leave a text without its NUL; it is read with one.
      {"Unterminated", REG_SZ, TextBytes("USB001"), RegType::Sz, TerminatedText("USB001")},
      {"Odd", REG_SZ, {'A', 0, 'B'}, RegType::Sz, {'A', 0, 'B', 0, 0, 0}},
      {"QwordIsNone", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, RegType::None, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw("Ports", c.name, c.written, c.data);
    RegValue value;
    ASSERT_EQ(registry_.QueryValue("Ports", c.name, value), RegStatus::Ok) << registry_.LastProblem();
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, c.read);
  }
}

TEST_F(Win32RegistryTest, MissingKeysAndValuesAreNotFound) {
  ASSERT_EQ(registry_.CreateKey("Printer", nullptr), RegStatus::Ok);
  RegValue value;
  EXPECT_EQ(registry_.QueryValue("Printer", "Nothing", value), RegStatus::NotFound);
  // The problem text gives the value name in quotes.
  EXPECT_NE(registry_.LastProblem().find("\"Nothing\""), std::string::npos) << registry_.LastProblem();
  EXPECT_EQ(registry_.QueryValue("Elsewhere", "Nothing", value), RegStatus::NotFound);
  // A write never makes the key it writes to.
  EXPECT_EQ(registry_.SetString("Elsewhere", "Name", "text"), RegStatus::NotFound);
  // Confirms that neither the failed query nor the failed write above left the key behind.
  EXPECT_EQ(registry_.OpenKey("Elsewhere"), RegStatus::NotFound);
  // Filled beforehand to show that a failed enumeration leaves the caller's list untouched.
  std::vector<std::string> names = {"left over"};
  EXPECT_EQ(registry_.EnumSubkeys("Elsewhere", names), RegStatus::NotFound);
  EXPECT_EQ(names, std::vector<std::string>{"left over"});
}

TEST_F(Win32RegistryTest, EnumSubkeysListsTheDirectSubkeysOnly) {
  for (const char* path : {"Monitors\\Standard Port\\Ports\\IP_10.0.0.5", "Monitors\\Standard Port\\Ports\\USB001",
                           "Monitors\\Standard Port\\Ports\\Ünïcode port", "Monitors\\Local Port"}) {
    ASSERT_EQ(registry_.CreateKey(path, nullptr), RegStatus::Ok) << path;
  }
  std::vector<std::string> names;
  ASSERT_EQ(registry_.EnumSubkeys("Monitors\\Standard Port\\Ports", names), RegStatus::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"IP_10.0.0.5", "USB001", "Ünïcode port"}));
  ASSERT_EQ(registry_.EnumSubkeys("Monitors", names), RegStatus::Ok);
  // Standard Port was created first but is listed second, so the order is not that of creation.
  // The deeper Ports key does not appear.
  EXPECT_EQ(names, (std::vector<std::string>{"Local Port", "Standard Port"}));
  ASSERT_EQ(registry_.EnumSubkeys("Monitors\\Local Port", names), RegStatus::Ok);
  // The list still held two names from the previous call; success with no subkeys empties it.
  EXPECT_TRUE(names.empty());
}

TEST(Win32MachineRegistryTest, KeysAreBelowTheLocalMachine) {
  Win32Registry registry;
  EXPECT_EQ(registry.OpenKey("SOFTWARE"), RegStatus::Ok) << registry.LastProblem();
  // The missing key is looked up with OpenKey, which creates nothing, so the machine hive stays
  // unchanged.
  EXPECT_EQ(registry.OpenKey("SOFTWARE\\CorvaneTests\\No such key here"), RegStatus::NotFound);
  EXPECT_NE(registry.LastProblem().find("HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvaneTests\\No such key here"),
            std::string::npos)
      << registry.LastProblem();
  std::vector<std::string> names;
  EXPECT_EQ(registry.EnumSubkeys("SYSTEM", names), RegStatus::Ok);
  EXPECT_FALSE(names.empty());
}

}  // namespace
}  // namespace platform
