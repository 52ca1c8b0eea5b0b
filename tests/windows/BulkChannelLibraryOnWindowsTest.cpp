// Both builds of corvanepccompio.dll loaded as the program loads them
// (Win32LibraryLoader, entry points looked up by name): the simulator build
// against printer simulators of the Linux build, which the fixture
// usb_printers starts (a ready printer, one that never answers, one that cuts
// its documents), and the device build, which finds no USB printer here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "libraries/corvanepccompio/win32/UsbPrinterInterfaces.h"
#include "platform/win32/Win32LibraryLoader.h"
#include "tests/support/usb/LoadedBulkChannel.h"
#include "tests/windows/TestPlaces.h"

namespace {

std::string SimulatorBuild() { return windows_test::ProgramFolder() + "usb-sim\\corvanepccompio.dll"; }
std::string DeviceBuild() { return windows_test::ProgramFolder() + "corvanepccompio.dll"; }

bool IsTrue(int result) { return (result & 0xff) != 0; }

// The five entry points of one build loaded by path, and the reading of an
// answer.
struct BulkChannel : testpeer::LoadedBulkChannel {
  explicit BulkChannel(const std::string& path) : LoadedBulkChannel(Loader(), path) {}

  static platform::LibraryLoader& Loader() {
    static platform::Win32LibraryLoader loader;
    return loader;
  }

  // Polls as the program does, but keeps polling until the answer is whole by
  // its Content-Length or `patience` has passed with nothing new. Every poll
  // returns at once, whatever the printer does.
  std::string Receive(std::chrono::milliseconds patience, std::vector<uint32_t>& chunks) {
    std::string received;
    auto quietSince = std::chrono::steady_clock::now();
    while (!Whole(received) && std::chrono::steady_clock::now() - quietSince < patience) {
      const uint32_t available = bytesAvailable();
      if (available == 0) {
        ::Sleep(5);
        continue;
      }
      unsigned char buffer[2050] = {};
      uint32_t count = available;
      if (!IsTrue(read(buffer, &count))) break;
      chunks.push_back(available);
      received.append(reinterpret_cast<const char*>(buffer), count);
      quietSince = std::chrono::steady_clock::now();
    }
    return received;
  }

  static bool Whole(const std::string& answer) {
    const auto headEnd = answer.find("\r\n\r\n");
    const auto length = answer.find("Content-Length: ");
    if (headEnd == std::string::npos || length == std::string::npos || length > headEnd) return false;
    return answer.size() - headEnd - 4 >= std::strtoul(answer.c_str() + length + 16, nullptr, 10);
  }
};

const std::string kGet =
    "GET /DevMgmt/ProductStatusDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\n"
    "Host: localhost\r\n\r\n";

std::string Body(const std::string& answer) {
  const auto headEnd = answer.find("\r\n\r\n");
  return headEnd == std::string::npos ? std::string() : answer.substr(headEnd + 4);
}

TEST(SimulatorBulkChannelTest, GetOfADeviceDocument) {
  BulkChannel channel(SimulatorBuild());
  ASSERT_TRUE(channel.Ready());
  ASSERT_TRUE(IsTrue(channel.open(PRINTER_READY ":9101")));

  for (int exchange = 0; exchange < 2; ++exchange) {
    ASSERT_TRUE(channel.Write(kGet));
    std::vector<uint32_t> chunks;
    const std::string answer = channel.Receive(std::chrono::seconds(10), chunks);
    EXPECT_THAT(answer, ::testing::StartsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(BulkChannel::Whole(answer)) << answer;
    EXPECT_THAT(Body(answer), ::testing::HasSubstr("ProductStatusDyn"));
    EXPECT_THAT(chunks, ::testing::Each(::testing::Le(2048u)));
  }
  EXPECT_EQ(channel.bytesAvailable(), 0u);
}

TEST(SimulatorBulkChannelTest, EndpointFromTheEnvironmentWinsOverThePortName) {
  ASSERT_EQ(::_putenv_s("CORVANE_USB_SIMULATOR", PRINTER_READY ":9101"), 0);
  BulkChannel channel(SimulatorBuild());
  ASSERT_TRUE(channel.Ready());
  const bool opened = IsTrue(channel.open("USB001"));
  ::_putenv_s("CORVANE_USB_SIMULATOR", "");

  ASSERT_TRUE(opened);
  ASSERT_TRUE(channel.Write(kGet));
  std::vector<uint32_t> chunks;
  EXPECT_TRUE(BulkChannel::Whole(channel.Receive(std::chrono::seconds(10), chunks)));
}

TEST(SimulatorBulkChannelTest, OneChannelAtATimeAndOpenAgainAfterClose) {
  BulkChannel channel(SimulatorBuild());
  ASSERT_TRUE(channel.Ready());
  ASSERT_TRUE(IsTrue(channel.open(PRINTER_READY ":9101")));
  EXPECT_FALSE(IsTrue(channel.open(PRINTER_READY ":9101")));
  EXPECT_TRUE(IsTrue(channel.close()));
  ASSERT_TRUE(IsTrue(channel.open(PRINTER_READY ":9101")));
  ASSERT_TRUE(channel.Write(kGet));
  std::vector<uint32_t> chunks;
  EXPECT_TRUE(BulkChannel::Whole(channel.Receive(std::chrono::seconds(10), chunks)));
}

// A printer that takes the request and never answers: every poll finds
// nothing, at once, and the channel closes.
TEST(SimulatorBulkChannelTest, SilentPrinterGivesNothingWithoutHolding) {
  BulkChannel channel(SimulatorBuild());
  ASSERT_TRUE(channel.Ready());
  ASSERT_TRUE(IsTrue(channel.open(PRINTER_SILENT ":9101")));
  ASSERT_TRUE(channel.Write(kGet));

  std::vector<uint32_t> chunks;
  EXPECT_EQ(channel.Receive(std::chrono::seconds(1), chunks), "");
  EXPECT_TRUE(IsTrue(channel.close()));
}

// A printer that closes the channel halfway through the document: the polls
// give what came and then nothing, and writing on the closed channel fails.
TEST(SimulatorBulkChannelTest, CutConnectionEndsTheAnswerAndFailsTheNextWrite) {
  BulkChannel channel(SimulatorBuild());
  ASSERT_TRUE(channel.Ready());
  ASSERT_TRUE(IsTrue(channel.open(PRINTER_CUT ":9101")));
  ASSERT_TRUE(channel.Write(kGet));

  std::vector<uint32_t> chunks;
  const std::string answer = channel.Receive(std::chrono::seconds(1), chunks);
  EXPECT_THAT(answer, ::testing::StartsWith("HTTP/1.1 200 "));
  EXPECT_FALSE(BulkChannel::Whole(answer));
  EXPECT_EQ(channel.bytesAvailable(), 0u);
  // The first write after the close may still reach the system's buffer; the
  // printer's reset fails the ones after it.
  bool failed = false;
  for (int attempt = 0; attempt < 20 && !failed; ++attempt) {
    failed = !channel.Write(kGet);
    if (!failed) ::Sleep(50);
  }
  EXPECT_TRUE(failed);
}

TEST(SimulatorBulkChannelTest, NoSimulatorFailsTheOpen) {
  BulkChannel channel(SimulatorBuild());
  ASSERT_TRUE(channel.Ready());
  for (const char* port : {PRINTER_ABSENT ":9101", "USB001", "\\\\.\\COM1", "", "127.0.0.1:0"}) {
    EXPECT_FALSE(IsTrue(channel.open(port))) << port;
  }
}

TEST(DeviceBulkChannelTest, NoUsbPrinterFailsTheOpen) {
  BulkChannel channel(DeviceBuild());
  ASSERT_TRUE(channel.Ready());
  for (const char* port : {"USB001", "usb001", "USB999", "\\\\.\\COM1", "C:\\Windows\\win.ini", "NUL",
                           PRINTER_READY ":9101", ""}) {
    EXPECT_FALSE(IsTrue(channel.open(port))) << port;
  }
}

TEST(DeviceBulkChannelTest, EntryPointsWithoutAnOpenChannel) {
  BulkChannel channel(DeviceBuild());
  ASSERT_TRUE(channel.Ready());
  EXPECT_TRUE(IsTrue(channel.close()));
  EXPECT_EQ(channel.bytesAvailable(), 0u);
  unsigned char buffer[2050] = {};
  uint32_t count = 2048;
  EXPECT_TRUE(IsTrue(channel.read(buffer, &count)));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(channel.Write(kGet));
  EXPECT_FALSE(IsTrue(channel.write(nullptr, nullptr)));
  EXPECT_FALSE(IsTrue(channel.read(buffer, nullptr)));
  EXPECT_FALSE(IsTrue(channel.open(nullptr)));
}

TEST(DeviceBulkChannelTest, PortNamesOfTheUsbPrintingClass) {
  EXPECT_EQ(platform::usb::UsbPortName("USB", 1), "USB001");
  EXPECT_EQ(platform::usb::UsbPortName("USB", 42), "USB042");
  EXPECT_EQ(platform::usb::UsbPortName("DOT4_", 1000), "DOT4_1000");
  EXPECT_EQ(platform::usb::UsbPrinterDevicePath("USB001"), std::nullopt);
}

TEST(BulkChannelLibraryTest, OnlyTheFiveEntryPointsAreExported) {
  platform::Win32LibraryLoader loader;
  for (const std::string& path : {SimulatorBuild(), DeviceBuild()}) {
    std::string errorText;
    auto library = loader.Load(path, errorText);
    ASSERT_NE(library, nullptr) << errorText;
    for (const char* name : {"OpenBulk", "WriteBulk", "BytesAvailable", "ReadBulk", "CloseBulk"}) {
      EXPECT_NE(library->Symbol(name), nullptr) << path << " " << name;
    }
    for (const char* name : {"OpenBulkTransport", "_ZN8platform3usb17OpenBulkTransportEPKc", "DllMain",
                             "NoSuchEntry"}) {
      EXPECT_EQ(library->Symbol(name), nullptr) << path << " " << name;
    }
  }
}

}  // namespace
