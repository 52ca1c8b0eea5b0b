// The installed printers of a driver from a private CUPS scheduler, through
// the real libcups layer: its queues as the spooler's printer keys, the
// values an installer recorded for their ports from the registry store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "platform/spooler/CupsPrintQueues.h"
#include "platform/spooler/SpoolerKeysRegistry.h"
#include "tests/support/cups/PrivateCups.h"
#include "tests/support/cups/ScopedCupsServer.h"
#include "tests/support/platform/FakePlatform.h"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Field;
using ::testing::UnorderedElementsAre;

// Gives each test a scheduler with three queues and registry values for the port of one of them,
// then checks what the application makes of both. A search goes from GetInstalledPrinters through
// services.registry to spoolerKeys, which joins the scheduler's queues with the fake's own store.
// Matches collect in app.installedDevices, which keeps growing within a test, so the order of
// searches matters.
constexpr char kDriver[] = "Corvane Brivora 500 PCL";
constexpr char kUsbUri[] = "usb://Corvane/Brivora%20500?serial=CN4B71209K";

// The fake platform for the rest, with the spooler's keys from the private
// scheduler's queues.
struct CupsQueuesPlatform : FakePlatform {
  CupsQueuesPlatform() { services.registry = &spoolerKeys; }
  platform::CupsPrintQueues queues;
  // Must stay below queues: members are built in the order of declaration, and this one takes
  // queues in its constructor. The USB folder is meant not to exist, so a printer plugged into the
  // test machine cannot change the port names.
  platform::SpoolerKeysRegistry spoolerKeys{registry, queues,
                                            platform::UsbPrinterDirectory(::testing::TempDir() + "no-usb-here")};
};

class InstalledQueuesIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cups.Ok()) << cups.Error();
    // Two printers of the driver, one of them on USB, and one of another.
    ASSERT_TRUE(cups.AddRawQueue("Brivora", "socket://127.0.0.2:9100/?contimeout=3", kDriver)) << cups.Error();
    ASSERT_TRUE(cups.AddRawQueue("Brivora-USB", kUsbUri, kDriver)) << cups.Error();
    ASSERT_TRUE(cups.AddRawQueue("Other", "socket://127.0.0.3:9100", "Corvane Other PCL")) << cups.Error();
    fake.WriteRegistry("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard "
                       "TCP/IP Port\\Ports\\IP_127.0.0.2]\r\n\"HWAddress\"=\"0012A9B3C4D5\"\r\n"
                       "\"HostName\"=\"localhost\"\r\n");
    app.InitInstance();
  }

  // Declared first and so destroyed last: the scheduler outlives the platform and the application
  // that use it.
  test_support::PrivateCups cups;
  CupsQueuesPlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
};

TEST_F(InstalledQueuesIntegrationTest, TheSchedulersQueuesWithTheirDriversAndDevices) {
  std::vector<platform::PrintQueue> queues;
  ASSERT_TRUE(fake.queues.ListLocalQueues(queues)) << fake.queues.LastProblem();
  using Queue = platform::PrintQueue;
  EXPECT_THAT(queues, UnorderedElementsAre(
                          AllOf(Field(&Queue::name, "Brivora"), Field(&Queue::makeAndModel, kDriver),
                                Field(&Queue::deviceUri, "socket://127.0.0.2:9100/?contimeout=3")),
                          AllOf(Field(&Queue::name, "Brivora-USB"), Field(&Queue::makeAndModel, kDriver),
                                Field(&Queue::deviceUri, kUsbUri)),
                          AllOf(Field(&Queue::name, "Other"), Field(&Queue::makeAndModel, "Corvane Other PCL"))));
}

TEST_F(InstalledQueuesIntegrationTest, TheSearchFindsThePrintersOfTheDriver) {
  ASSERT_EQ(app.GetInstalledPrinters(kDriver), 2u);
  const InstalledDevice& network = app.installedDevices[0];
  EXPECT_EQ(network.friendlyName, "Brivora");
  EXPECT_EQ(network.port, "IP_127.0.0.2");
  EXPECT_EQ(network.ipAddress, "127.0.0.2");
  EXPECT_EQ(network.mac, "0012A9B3C4D5");
  EXPECT_EQ(network.hostname, "localhost");
  const InstalledDevice& usb = app.installedDevices[1];
  EXPECT_EQ(usb.friendlyName, "Brivora-USB");
  EXPECT_EQ(usb.port, "USB000");  // no such printer is attached here
  EXPECT_EQ(usb.ipAddress, "USB000");
  EXPECT_EQ(usb.mac, "USB");
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinters found: InstanceID[], FriendlyName[Brivora] "
                                        "Port[IP_127.0.0.2], IPAddress[127.0.0.2], MAC[0012A9B3C4D5], "
                                        "Hostname[localhost]."));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinter - Corvane Standard TCP/IP. Registry "
                                        "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP "
                                        "Port\\Ports\\IP_127.0.0.2"));
  // A search for another driver adds its printer after these.
  EXPECT_EQ(app.GetInstalledPrinters("Corvane Other PCL"), 3u);
  // The search returns the size of the whole list, not the matches of the last call: two from
  // before plus Other make 3.
  EXPECT_EQ(app.installedDevices[2].friendlyName, "Other");
}

TEST_F(InstalledQueuesIntegrationTest, DriverNamesAreComparedExactlyAndPrintServersAreNotLocal) {
  // It has the exact driver name, so only its ipp device can keep it out of the count of 2 below.
  ASSERT_TRUE(cups.AddRawQueue("Office", "ipp://server.example:631/printers/brivora", kDriver)) << cups.Error();
  EXPECT_EQ(app.GetInstalledPrinters("corvane brivora 500 pcl"), 0u);
  EXPECT_EQ(app.GetInstalledPrinters("Corvane Brivora 500"), 0u);
  EXPECT_EQ(app.GetInstalledPrinters(kDriver), 2u);
}

TEST_F(InstalledQueuesIntegrationTest, NoSchedulerNoPrinters) {
  // Needs a name: a temporary would be gone at the end of its own statement, before the search
  // runs. The private scheduler still has two matching queues, so 0 comes from the unreachable
  // socket.
  const test_support::ScopedCupsServer nowhere("/nonexistent/private-cups/cups.sock");
  EXPECT_EQ(app.GetInstalledPrinters(kDriver), 0u);
}

}  // namespace
