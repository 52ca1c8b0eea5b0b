// The program on a network of its own whose printer does not answer: the
// test page job looks for the printer again by its hardware address, which probes the
// local network. Every frame that reaches the far end of the link is
// counted; only the search of the local /24 may be among them, never a
// frame for an address beyond it (the default route leads off the link).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Installation.h"
#include "tests/support/netns/FrameCounter.h"
#include "tests/support/netns/NetworkNamespacePair.h"

namespace {

using test_support::netns::Frame;
using test_support::netns::FrameCounter;
using test_support::netns::InIPv4Network;
using test_support::netns::NetworkNamespacePair;
using test_support::netns::RunProgram;
using ::testing::HasSubstr;

constexpr const char* kNetwork = "10.216.0.0";
constexpr int kPrefix = 24;
constexpr const char* kPrinter = "10.216.0.77";
constexpr const char* kGateway = "10.217.0.1";  // beyond the local network

std::string Manifest() {
  return R"(<?xml version="1.0"?>
<PrintJobs>
  <CustomPrnDl name="Test page" mode="REGULAR">
    <DownloadFile language="default" printOrder="1">testpage.prn</DownloadFile>
  </CustomPrnDl>
</PrintJobs>
)";
}

// A frame of the search of the local network, or one the kernel sends on
// any link of its own (IPv6 router solicitations, listener reports,
// duplicate address detection: link-local multicast only).
bool Expected(const Frame& frame) {
  if (!frame.arpTarget.empty()) return InIPv4Network(frame.arpTarget, kNetwork, kPrefix);
  if (!frame.ipv4Destination.empty()) return InIPv4Network(frame.ipv4Destination, kNetwork, kPrefix);
  if (!frame.ipv6Destination.empty()) return frame.ipv6Destination.rfind("ff02:", 0) == 0;
  return false;
}

class NothingLeavesTheLocalNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!namespaces_.ready()) GTEST_SKIP() << "network namespaces cannot be created here";
    const std::string& local = namespaces_.first();
    const std::string& far = namespaces_.second();
    ASSERT_TRUE(RunProgram({"ip", "link", "add", "guard0", "netns", local, "type", "veth", "peer", "name", "guard1",
                            "netns", far}));
    // The far end is silent: no address, no IPv6 of its own.
    ASSERT_TRUE(RunProgram({"ip", "netns", "exec", far, "sh", "-c",
                            "echo 1 > /proc/sys/net/ipv6/conf/guard1/disable_ipv6"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "link", "set", "lo", "up"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "addr", "add", "10.216.0.1/24", "dev", "guard0"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", far, "link", "set", "guard1", "up"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "link", "set", "guard0", "up"}));
    // As on a machine with a router: whatever is not local goes to it.
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "route", "add", "default", "via", kGateway, "dev", "guard0", "onlink"}));
    counter_ = std::make_unique<FrameCounter>(far, "guard1");
    ASSERT_EQ(counter_->Error(), "");
  }

  NetworkNamespacePair namespaces_{"dlguard"};
  std::unique_ptr<FrameCounter> counter_;
};

TEST_F(NothingLeavesTheLocalNetwork, SearchForAPrinterThatDoesNotAnswerProbesOnlyItsOwnNetwork) {
  InstallationOptions options;
  options.startSimulator = false;
  Installation installation(options);
  ASSERT_EQ(installation.Problem(), "");
  installation.WriteProgramKey({{"Port", std::string("IP_") + kPrinter},
                                {"PrinterName", "Brivora"},
                                {"ConnectionType", "network"},
                                {"IPAddress", kPrinter},
                                {"Hostname", ""},
                                {"MACAddress", "025D00000277"}},
                               std::string("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\"
                                           "Corvane Standard TCP/IP Port\\Ports\\IP_") +
                                   kPrinter + "]\r\n\"HWAddress\"=\"025D00000277\"\r\n");
  installation.AddFile("testpage.prn", "a test page\f");
  installation.AddFile("manifest.xml", Manifest());

  // The program runs in the namespace; CUPS is reached on its local socket.
  ProgramRun run = installation.Prepare({});
  run.arguments.insert(run.arguments.begin(), {"netns", "exec", namespaces_.first(), run.program});
  run.program = "/usr/bin/ip";
  if (access(run.program.c_str(), X_OK) != 0) run.program = "/bin/ip";
  const ProgramResult result = RunProgram(run);
  ASSERT_TRUE(result.exited) << result.errors;

  // The program looked for the printer by its hardware address.
  EXPECT_THAT(installation.Log(), HasSubstr("GetIPAddress Entry Mac address (025D00000277)"));
  const std::vector<Frame> frames = counter_->Frames();
  bool printerAsked = false;
  for (const Frame& frame : frames) {
    EXPECT_TRUE(Expected(frame)) << "a frame beyond the local network: " << frame.Describe();
    printerAsked = printerAsked || frame.arpTarget == kPrinter;
  }
  EXPECT_TRUE(printerAsked) << "no frame asked for the printer's address; " << frames.size() << " frames counted";
}

}  // namespace
