// Several changes written in one locked, atomic write: values set in keys
// that may not exist yet, values removed, everything else kept as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestFolder.h"
#include "platform/registry/FileRegistry.h"

namespace platform {
namespace {

using store_test::ReadBytes;
using store_test::StoreTestFolder;
using store_test::WriteBytes;

constexpr const char* kProgramKey = "SOFTWARE\\Corvane\\corvanep";
// The parts are separated by backslashes alone: the slash in "TCP/IP" belongs to a key name, and
// the port key's own name contains dots.
constexpr const char* kPortKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\IP_10.0.0.7";

// "Port" is assigned twice in one key on purpose, with another value between, so the tests can
// tell a change to the last assignment from a change to both. The comment and the second hive must
// come through each write untouched.
const std::string kStore =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; kept\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
    "\"Port\"=\"USB001\"\r\n"
    "\"ServiceModeValue\"=\"ABCDEFGHI\"\r\n"
    "\"Port\"=\"USB002\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Corvane]\r\n"
    "\"Window\"=dword:00000001\r\n";

class ChangeBatchTest : public ::testing::Test {
 protected:
  // Must stay above registry_: members are set up in the order they are declared, and registry_
  // takes its path from this folder. The store itself is not written here, so a test that skips
  // WriteBytes starts without one.
  StoreTestFolder folder_;
  FileRegistry registry_{folder_.Store()};
};

// Of the two "Port" lines the last one, USB002, takes the new value and USB001 stays. The new
// value name goes after the key's last value, before the blank line. The port key brings a section
// for each missing parent, placed ahead of the other hive, and the new lines end in CRLF like the
// rest of the file.
TEST_F(ChangeBatchTest, SetsValuesInNewAndExistingKeysKeepingTheRest) {
  WriteBytes(folder_.Store(), kStore);
  ASSERT_EQ(registry_.Apply({{kProgramKey, "Port", "IP_10.0.0.7"},
                             {kProgramKey, "ConnectionType", "network"},
                             {kPortKey, "HWAddress", "0012A9B3C4D5"}}),
            RegStatus::Ok)
      << registry_.LastProblem();
  // The file is compared whole, so a stray blank line, a changed line ending or a section in the
  // wrong place fails the test.
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; kept\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
            "\"Port\"=\"USB001\"\r\n"
            "\"ServiceModeValue\"=\"ABCDEFGHI\"\r\n"
            "\"Port\"=\"IP_10.0.0.7\"\r\n"
            "\"ConnectionType\"=\"network\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP "
            "Port\\Ports]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP "
            "Port\\Ports\\IP_10.0.0.7]\r\n"
            "\"HWAddress\"=\"0012A9B3C4D5\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane]\r\n"
            "\"Window\"=dword:00000001\r\n");
}

TEST_F(ChangeBatchTest, RemovesEveryAssignmentOfAValue) {
  WriteBytes(folder_.Store(), kStore);
  // A change without a text removes the value. "port" matches both "Port" lines in spite of its
  // case, and removing from the port key, which does not exist, counts as Ok and must not create
  // its sections.
  ASSERT_EQ(registry_.Apply({{kProgramKey, "port", std::nullopt}, {kPortKey, "HWAddress", std::nullopt}}),
            RegStatus::Ok)
      << registry_.LastProblem();
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; kept\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
            "\"ServiceModeValue\"=\"ABCDEFGHI\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane]\r\n"
            "\"Window\"=dword:00000001\r\n");
}

// The new key comes with its parents, as every key the store creates.
TEST_F(ChangeBatchTest, CreatesAMissingStore) {
  ASSERT_EQ(registry_.Apply({{kProgramKey, "Port", "USB001"}}), RegStatus::Ok) << registry_.LastProblem();
  // A store made from nothing gets LF line endings, unlike the CRLF store above, whose endings are
  // kept.
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\n"
            "\"Port\"=\"USB001\"\n");
}

TEST_F(ChangeBatchTest, NothingToRemoveLeavesTheStoreUnwritten) {
  // With neither store nor key there is nothing to change, so the call succeeds without writing
  // even the header line.
  ASSERT_EQ(registry_.Apply({{kProgramKey, "Port", std::nullopt}}), RegStatus::Ok) << registry_.LastProblem();
  EXPECT_FALSE(std::filesystem::exists(folder_.Store()));
}

TEST_F(ChangeBatchTest, ABadValueNameChangesNothing) {
  WriteBytes(folder_.Store(), kStore);
  // The first change is good by itself, but the line break in the second one's value name fails
  // the whole batch, and USB003 must not reach the file either.
  EXPECT_EQ(registry_.Apply({{kProgramKey, "Port", "USB003"}, {kProgramKey, "two\nlines", "x"}}), RegStatus::Failed);
  EXPECT_EQ(ReadBytes(folder_.Store()), kStore);
}

}  // namespace
}  // namespace platform
