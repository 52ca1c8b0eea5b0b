// The registry store as the built program reads it: written by an
// administrator in either encoding, and never touched when it is broken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Installation.h"
#include "platform/text/TextConversion.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A single job that prints page.prn for every language, so whether it prints depends on the
// printer the store gives.
const char kManifest[] =
    "<PrintJobs><CustomPrnDl><DownloadFile language=\"all\">page.prn</DownloadFile></CustomPrnDl></PrintJobs>";

// Each test puts the store into the state it needs, runs the program once and judges the run by
// its messages, its log and the store's bytes afterwards.
class RegistryEndToEndTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(installation.Problem(), "");
    installation.AddFile("manifest.xml", kManifest);
    installation.AddFile("page.prn", "PAGE");
  }
  std::string Store() const { return (installation.Folder() / "registry.reg").string(); }
  // Binary mode keeps the CRLF line ends and the byte order mark as given. The temporary stream
  // closes at the end of the statement, so the file is complete before the program starts.
  void WriteStore(const std::string& bytes) const { std::ofstream(Store(), std::ios::binary) << bytes; }

  Installation installation;
};

TEST_F(RegistryEndToEndTest, AUtf16StoreWithCommentsAndOtherTypes) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n; written by the installer\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
      "\"Port\"=\"IP_127.0.0.2\"\r\n\"PrinterName\"=\"Brivora\"\r\n\"ConnectionType\"=\"NETWORK\"\r\n"
      "\"IPAddress\"=\"127.0.0.2\"\r\n\"Hostname\"=hex(2):6c,00,6f,00,63,00,61,00,6c,00,\\\r\n"
      "  68,00,6f,00,73,00,74,00,00,00\r\n\"MACAddress\"=\"0012A9B3C4D5\"\r\n\"Retries\"=dword:00000003\r\n";
  // The two bytes in front are the UTF-16 little-endian byte order mark.
  WriteStore("\xFF\xFE" + platform::Utf8ToUtf16LeBytes(text));
  const ProgramResult result = installation.Run({});
  EXPECT_THAT(result.errors, HasSubstr("A test page has been sent to your printer."));
  const std::string log = installation.Log();
  // The store holds NETWORK in capitals; the program logs the value in lower case.
  EXPECT_THAT(log, HasSubstr("Downloader - ReadRegistryEntries - ConnectionType [network] "));
  // A host name stored as REG_EXPAND_SZ counts as missing.
  EXPECT_THAT(log, HasSubstr("Downloader - ReadRegistryEntries - Networked, but could not retrieve HostName."));
  // The missing host name does not stop the job: the page still reaches the printer.
  ASSERT_TRUE(installation.WaitForJobs(1));
}

TEST_F(RegistryEndToEndTest, ABrokenStoreIsReportedAndLeftByteForByte) {
  const std::string broken =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
      "\"Port\"=\"IP_127.0.0.2\r\n\"PrinterName\"=\"Brivora\"\r\n";
  WriteStore(broken);
  const ProgramResult result = installation.Run({});
  // A failed print still ends with status 0, so the message and the log carry the failure.
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_THAT(result.errors, HasSubstr("Failure to print. Please try again."));
  const std::string log = installation.Log();
  EXPECT_THAT(log, HasSubstr("registry.reg line 4: unterminated string"));
  EXPECT_THAT(log, HasSubstr("Downloader - ReadRegistryEntries - could not retrieve installed port name"));
  EXPECT_EQ(ReadFileBytes(Store()), broken);
}

TEST_F(RegistryEndToEndTest, AMissingKeyIsCreatedInTheStore) {
  WriteStore("Windows Registry Editor Version 5.00\r\n\r\n");
  // Here the program itself writes to the store: it adds the key, but finds no port name in it.
  installation.Run({});
  EXPECT_THAT(ReadFileBytes(Store()), HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]"));
  EXPECT_THAT(installation.Log(), HasSubstr("could not retrieve installed port name"));
}

TEST_F(RegistryEndToEndTest, AStoreThatDoesNotExistPointsToTheSetupProgram) {
  // Removing a file that is not there is no error, so the test holds whether or not the
  // installation made a store.
  std::filesystem::remove(Store());
  installation.Run({});
  const std::string log = installation.Log();
  EXPECT_THAT(log, HasSubstr("Downloader - ReadRegistryEntries - could not retrieve installed port name"));
  EXPECT_THAT(log, HasSubstr("Downloader - ReadRegistryEntries - the registry store " + Store() +
                             " does not exist: no printer was recorded on this machine; record one with "
                             "downloader-setup"));
}

// The counterpart of the test before: the hint depends on the store file being absent, not on the
// printer being absent from it.
TEST_F(RegistryEndToEndTest, AnEmptyStoreDoesNotPointToTheSetupProgram) {
  WriteStore("Windows Registry Editor Version 5.00\r\n\r\n");
  installation.Run({});
  EXPECT_THAT(installation.Log(), Not(HasSubstr("downloader-setup")));
}

}  // namespace
