// downloader-setup on a private machine: a network namespace with its own
// loopback, joined by a veth link to a second namespace where the maker's
// network printer (the simulator) answers. Its private CUPS has a queue with
// the maker's driver to that printer and a driverless IPP queue
// (lpadmin -m everywhere) to a real IPP printer (ippeveprinter) whose host
// also serves the printer's documents (the simulator on port 8080 of the
// same address), and a dnssd: queue to the network printer, which an
// avahi-daemon of the namespace announces on a private system bus. The
// hardware address comes from the namespace's neighbour table; nothing,
// multicast included, leaves the two namespaces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "BackgroundProgram.h"
#include "SetupTestSupport.h"
#include "tests/support/netns/NetworkNamespacePair.h"
#include "tests/support/printer-sim/PrinterSimProcess.h"

using setup_test::BackgroundProgram;
using test_support::PrinterSimProcess;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocalLink = "setveth0";
constexpr const char* kPeerLink = "setveth1";
constexpr const char* kPeerMac = "02:5d:00:00:01:02";
constexpr const char* kPrinterAddress = "10.213.1.2";

// Every test gets its own namespaces, folder, daemons, queues and simulators, since SetUp builds
// them anew each time. The tests therefore start without a registry file, and job numbers at the
// simulators count from one.
class SetupInNetworkNamespace : public ::testing::Test {
 protected:
  // A failed ASSERT or the skip leaves SetUp at once; the test body then does not run but TearDown
  // still does. So each step must leave the members in a state that TearDown can handle, however
  // far SetUp came. The order matters too, as later steps talk to programs started by earlier
  // ones.
  void SetUp() override {
    if (!namespaces_.ready()) GTEST_SKIP() << "network namespaces cannot be created here";
    const std::string& local = namespaces_.first();
    const std::string& peer = namespaces_.second();
    using test_support::netns::RunProgram;
    // Each end of the link is created directly inside its namespace, so neither interface name
    // ever appears in the machine's own namespace.
    ASSERT_TRUE(RunProgram({"ip", "link", "add", kLocalLink, "netns", local, "type", "veth", "peer", "name", kPeerLink,
                            "netns", peer}));
    // Set before the link comes up, so that the first neighbour entry the local side learns
    // already holds this address.
    ASSERT_TRUE(RunProgram({"ip", "-n", peer, "link", "set", kPeerLink, "address", kPeerMac}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "addr", "add", "10.213.1.1/24", "dev", kLocalLink}));
    ASSERT_TRUE(RunProgram({"ip", "-n", peer, "addr", "add", std::string(kPrinterAddress) + "/24", "dev", kPeerLink}));
    // Loopback is down in a new namespace. The IPP printer and its host's simulator both answer on
    // it, so nothing on localhost would be reachable without this.
    for (const std::string& ns : {local, peer}) ASSERT_TRUE(RunProgram({"ip", "-n", ns, "link", "set", "lo", "up"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "link", "set", kLocalLink, "up"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", peer, "link", "set", kPeerLink, "up"}));

    std::string pattern = "/tmp/setup-netns.XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so the string must be writable. The
    // folder it makes is open to its owner alone; the chmod below lets processes of other users
    // reach the files inside. folder_ is set only after success, so a failure here leaves TearDown
    // nothing to delete.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0755);
    fs::create_directories(folder_ / "program");
    fs::create_directories(folder_ / "tmp");
    fs::create_directories(folder_ / "ipp");
    InstallProgram();

    // The daemons read these files as they start, so they must be complete before the first one is
    // launched.
    WriteConfiguration();
    // A private system bus: ippeveprinter needs one for its DNS-SD client even
    // when it announces nothing (-r off), and the Avahi daemon serves on it.
    bus_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"dbus-daemon", "--nofork", "--config-file=" + (folder_ / "bus.conf").string()},
        (folder_ / "bus.log").string());
    // The socket file appears once the bus listens. The Avahi daemon connects to it at startup, so
    // it must not be launched earlier.
    ASSERT_TRUE(PollUntil([&] { return fs::exists(folder_ / "bus"); }));
    // The daemon's own files go to a folder of this mount namespace only.
    avahi_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"ip", "netns", "exec", local, "sh", "-c",
                                 "mount -t tmpfs avahi /run/avahi-daemon && exec avahi-daemon --no-drop-root "
                                 "--no-chroot --no-rlimits -f \"$0\"",
                                 (folder_ / "avahi-daemon.conf").string()},
        (folder_ / "avahi.log").string(), std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + BusAddress()});
    ASSERT_TRUE(PollUntil([&] { return ReadFileBytes((folder_ / "avahi.log").string()).find("Server startup complete") != std::string::npos; }))
        << ReadFileBytes((folder_ / "avahi.log").string());
    // The first entry gives the host name an address, with -R leaving out the reverse record; the
    // second announces a raw printing service on port 9100 of that host. avahi-publish keeps a
    // record only while it runs, which is why both processes are held in publishers_.
    for (const std::vector<std::string>& announcement :
         {std::vector<std::string>{"-a", "-R", "brivora.local", kPrinterAddress},
          std::vector<std::string>{"-s", "-H", "brivora.local", "Brivora 500", "_pdl-datastream._tcp", "9100"}}) {
      std::vector<std::string> command{"ip", "netns", "exec", local, "avahi-publish"};
      command.insert(command.end(), announcement.begin(), announcement.end());
      publishers_.push_back(std::make_unique<BackgroundProgram>(
          command, (folder_ / "avahi-publish.log").string(),
          std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + BusAddress()}));
    }
    // Both publishers write to the same log and may finish in either order, so wait until both
    // names are there.
    ASSERT_TRUE(PollUntil([&] {
      const std::string log = ReadFileBytes((folder_ / "avahi-publish.log").string());
      return log.find("Established under name 'Brivora 500'") != std::string::npos &&
             log.find("Established under name 'brivora.local'") != std::string::npos;
    })) << ReadFileBytes((folder_ / "avahi-publish.log").string());

    // The scheduler runs in the local namespace, so that its backends reach
    // the printers there; its socket is a file that every namespace sees. Its
    // backends find the announced printer's host in the machine's hosts file,
    // as nss-mdns would find it.
    const ProgramResult cups = InLocal({"sh", "-c", "mount --bind \"$0\" /etc/hosts && exec bash \"$1\" start \"$2\"",
                                        (folder_ / "hosts").string(), PRIVATE_CUPS_SCRIPT, (folder_ / "cups").string()});
    ASSERT_EQ(cups.exitStatus, 0) << cups.output << cups.errors;
    // Set only after a successful start, so that TearDown does not try to stop a scheduler that
    // never ran. The bind mount above lives in the mount namespace that this one "ip netns exec"
    // made: the scheduler and its children see the replaced hosts file, while programs started by
    // later InLocal calls see the machine's own.
    cupsStarted_ = true;

    const std::string state = std::string(TEST_DATA_DIR) + "/printer/ready.state";
    // Both simulators use ports 8080, 9100 and 9101 without a clash, because each runs in a
    // different network namespace. They also load the same state file; only the --set option of
    // the second makes it a 520 instead of a 500, which is how the tests tell the two apart.
    networkPrinter_ = std::make_unique<PrinterSimProcess>(
        std::vector<std::string>{"netns", "exec", peer, BUILD_BIN_DIR "/printer-sim", "--state", state, "--address",
                                 kPrinterAddress, "--http-port", "8080", "--raw-port", "9100", "--usb-port", "9101",
                                 "--program-seconds", "1", "--restart-seconds", "1"},
        std::chrono::seconds(10), "/usr/sbin/ip");
    ASSERT_TRUE(networkPrinter_->Ready()) << networkPrinter_->Error();
    ippHost_ = std::make_unique<PrinterSimProcess>(
        std::vector<std::string>{"netns", "exec", local, BUILD_BIN_DIR "/printer-sim", "--state", state, "--address",
                                 "127.0.0.1", "--http-port", "8080", "--raw-port", "9100", "--usb-port", "9101",
                                 "--program-seconds", "1", "--restart-seconds", "1", "--set",
                                 "make_and_model=Corvane Brivora 520 series"},
        std::chrono::seconds(10), "/usr/sbin/ip");
    ASSERT_TRUE(ippHost_->Ready()) << ippHost_->Error();
    // Port 8631 must agree with the URI given to lpadmin below. It is apart from the simulator's
    // ports, as both programs serve the same loopback address.
    ippPrinter_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"ip", "netns", "exec", local, "ippeveprinter", "-r", "off", "-n", "localhost", "-p",
                                 "8631", "-d", (folder_ / "ipp").string(), "-M", "Corvane", "-m", "Brivora 520 series",
                                 "BrivoraIPP"},
        (folder_ / "ippeveprinter.log").string(), std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + BusAddress()});
    ASSERT_TRUE(ippPrinter_->Started());

    // contimeout=3 makes the socket backend give up connecting after three seconds instead of
    // trying on for long when the printer does not answer.
    ASSERT_EQ(InLocal({"bash", PRIVATE_CUPS_SCRIPT, "add-queue", (folder_ / "cups").string(), "Brivora",
                       std::string("socket://") + kPrinterAddress + ":9100/?contimeout=3", "Corvane Brivora 500 PCL"})
                  .exitStatus,
              0);
    // The URI holds the service name with its space escaped: "Brivora%20500" must match the
    // "Brivora 500" published above, and the service type must match as well.
    ASSERT_EQ(InLocal({"bash", PRIVATE_CUPS_SCRIPT, "add-queue", (folder_ / "cups").string(), "Announced",
                       "dnssd://Brivora%20500._pdl-datastream._tcp.local/", "Corvane Brivora 500 PCL"})
                  .exitStatus,
              0);
    // lpadmin -m everywhere asks the IPP printer, which may still be starting.
    ASSERT_TRUE(PollUntil([&] {
      // Repeating the command is harmless, as lpadmin -p changes a queue that already exists
      // rather than adding a second one. It finds the private scheduler through CUPS_SERVER, which
      // InLocal sets.
      return InLocal({"lpadmin", "-p", "Driverless", "-E", "-v", "ipp://localhost:8631/ipp/print", "-m", "everywhere"})
                 .exitStatus == 0;
    })) << ReadFileBytes((folder_ / "ippeveprinter.log").string());
  }

  // Also runs after a skip or a SetUp that stopped halfway; resetting an empty pointer does
  // nothing. Programs that use the bus or the Avahi daemon are released before the daemon they
  // depend on.
  void TearDown() override {
    ippPrinter_.reset();
    publishers_.clear();
    avahi_.reset();
    bus_.reset();
    ippHost_.reset();
    networkPrinter_.reset();
    // Must come before the folder is removed: the script is given the scheduler's folder, and
    // InLocal uses the program folder as working directory.
    if (cupsStarted_) InLocal({"bash", PRIVATE_CUPS_SCRIPT, "stop", (folder_ / "cups").string()});
    std::error_code ignored;
    // folder_ is empty if SetUp ended before mkdtemp succeeded. The overload with an error code
    // keeps a failed removal from throwing out of TearDown.
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  // Each stream is a temporary that is flushed and closed at the end of its statement, so the
  // files are complete on return. folder_ must exist already.
  void WriteConfiguration() const {
    // A system bus refuses name ownership unless a policy allows it, and the Avahi daemon has to
    // claim its name here, hence the open policy.
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>system</type>\n  <listen>"
        << BusAddress()
        << "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n";
    // The daemon is bound to the veth end alone. D-Bus must stay enabled, since avahi-publish and
    // other clients reach the daemon through it.
    std::ofstream(folder_ / "avahi-daemon.conf")
        << "[server]\nhost-name=setup-test\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=" << kLocalLink
        << "\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\n"
           "publish-workstation=no\n";
    std::ofstream(folder_ / "hosts") << "127.0.0.1 localhost\n::1 localhost\n" << kPrinterAddress << " brivora.local\n";
  }

  // The bus configuration, the daemons' environment and InLocal all take the address from here;
  // SetUp waits for the same "bus" file to appear.
  std::string BusAddress() const { return "unix:path=" + (folder_ / "bus").string(); }
  // The programs get this path in CORVANE_REGISTRY_FILE and the tests read it back, so both sides
  // look at one file.
  std::string Store() const { return (folder_ / "registry.reg").string(); }

  void InstallProgram() {
    const fs::path program = folder_ / "program";
    // The programs' run path is their own folder: the library they link
    // goes with them.
    for (const char* name : {"downloader", "downloader-setup", "libraredavurir01.so"}) {
      // copy_file carries over the permission bits, so the programs stay executable. It throws if
      // the source is missing or the target exists, which fails the test during SetUp.
      fs::copy_file(fs::path(BUILD_BIN_DIR) / name, program / name);
    }
    for (const char* name : {"firmware-20260101.rfu", "testpage-a4.prn", "testpage-default.prn", "testpage-fr.prn",
                             "testpage-letter.prn"}) {
      fs::copy_file(fs::path(EXAMPLES_DIR) / name, program / name);
    }
    fs::copy_file(fs::path(EXAMPLES_DIR) / "demo-manifest.xml", program / "manifest.xml");
  }

  // The condition is tested at least once, and the 15 seconds are checked only between tests. A
  // condition that itself runs a program, like the lpadmin one, can thus overrun the limit by the
  // length of its last run.
  static bool PollUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // A program run in the local namespace, with the installation's settings.
  ProgramResult InLocal(const std::vector<std::string>& command) const {
    // The RunProgram called at the end takes this structure and returns output and exit status. It
    // is not the one that SetUp brings in with its own using-declaration, which takes a plain
    // argument list.
    ProgramRun run;
    run.program = "/usr/sbin/ip";
    run.arguments = {"netns", "exec", namespaces_.first()};
    run.arguments.insert(run.arguments.end(), command.begin(), command.end());
    // SetUp must have created this folder before its first InLocal call.
    run.workingDirectory = (folder_ / "program").string();
    // CUPS client programs take a CUPS_SERVER value that starts with a slash as a socket file, so
    // they talk to the private scheduler and not to the machine's own.
    run.environment = {{"TMPDIR", (folder_ / "tmp").string()},
                       {"CORVANE_REGISTRY_FILE", Store()},
                       {"CUPS_SERVER", (folder_ / "cups" / "cups.sock").string()},
                       {"DOWNLOADER_UI", "console"},
                       {"SDI_DISCOVERY_TIMEOUT_MS", "300"},
                       {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"},
                       {"DBUS_SYSTEM_BUS_ADDRESS", BusAddress()}};
    // A proxy setting inherited from the caller would send the printer's HTTP requests to a host
    // that this namespace cannot reach.
    run.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "http_proxy", "HTTP_PROXY"};
    run.deadline = std::chrono::seconds(120);
    return RunProgram(run);
  }
  ProgramResult Setup(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{(folder_ / "program" / "downloader-setup").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return InLocal(command);
  }
  // The program keeps its jobs apart from other copies of the same user with
  // locks in /run/user/<uid>: on this private machine a folder of its own,
  // out of reach of copies that other tests run meanwhile.
  ProgramResult Downloader() const {
    // With "sh -c", the argument after the script arrives in it as $0, so that is where the script
    // finds the program's path.
    return InLocal({"sh", "-c", setup_test::kOwnLocksScript, (folder_ / "program" / "downloader").string()});
  }

  // Expects a simulator that has had no jobs yet, since it waits for job 1 as the firmware and job
  // 2 as the test page. Call it once per simulator, after Setup has recorded the queue that leads
  // there.
  void ExpectUpdatedWithTestPage(const ProgramResult& run, PrinterSimProcess& printer) const {
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.errors, HasSubstr("The firmware in your printer is now being updated."));
    EXPECT_THAT(run.errors, HasSubstr("A test page has been sent to your printer."));
    const std::optional<std::string> firmware = printer.WaitForJob(1, std::chrono::seconds(30));
    // This ASSERT guards the dereference below, but it leaves only this helper; the calling test
    // carries on. The scheduler's log is printed because a missing job may have got stuck there.
    ASSERT_TRUE(firmware.has_value()) << ReadFileBytes((folder_ / "cups" / "log" / "error_log").string());
    EXPECT_THAT(*firmware, HasSubstr("kind=firmware"));
    EXPECT_TRUE(printer.WaitForJob(2, std::chrono::seconds(30)).has_value());
  }

  // Declared first so that it is destroyed last, after every program that runs inside the
  // namespaces.
  test_support::netns::NetworkNamespacePair namespaces_{"setuptest"};
  fs::path folder_;
  bool cupsStarted_ = false;
  std::unique_ptr<PrinterSimProcess> networkPrinter_;
  std::unique_ptr<PrinterSimProcess> ippHost_;
  std::unique_ptr<BackgroundProgram> bus_;
  std::unique_ptr<BackgroundProgram> avahi_;
  std::vector<std::unique_ptr<BackgroundProgram>> publishers_;
  std::unique_ptr<BackgroundProgram> ippPrinter_;
};

// No --mac option is given, so the address has to be found by the program. 02:5d:00:00:01:02 is
// expected back as 025D00000102, without colons and in capitals.
TEST_F(SetupInNetworkNamespace, RecordsTheHardwareAddressFromTheNeighbourTable) {
  const ProgramResult record = Setup({"--queue", "Brivora"});
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  EXPECT_THAT(record.output, HasSubstr("Port IP_10.213.1.2, ConnectionType network, MACAddress 025D00000102."));
  const std::string store = ReadFileBytes(Store());
  EXPECT_THAT(store, HasSubstr("\"IPAddress\"=\"10.213.1.2\"\n\"MACAddress\"=\"025D00000102\"\n"));
  // The closing bracket followed directly by HWAddress also checks that this is the first value in
  // the port's section.
  EXPECT_THAT(store, HasSubstr("Corvane Standard TCP/IP Port\\Ports\\IP_10.213.1.2]\n\"HWAddress\"=\"025D00000102\"\n"));
  ExpectUpdatedWithTestPage(Downloader(), *networkPrinter_);
}

// Follows one printer from offer to update: the list offers a queue, --add makes it, the list
// stops offering, and the new queue is recorded and used.
TEST_F(SetupInNetworkNamespace, ADriverlessQueueOffersAQueueOfItsOwn) {
  const ProgramResult list = Setup({"--list"});
  ASSERT_EQ(list.exitStatus, 0) << list.errors;
  EXPECT_THAT(list.output, HasSubstr("Brivora\tmaker\tIP_10.213.1.2\t10.213.1.2\tCorvane Brivora 500 series\t20240603\t"
                                     "Corvane Brivora 500 PCL\t-\n"));
  // CUPS's driver for the IPP printer: "... - IPP Everywhere".
  EXPECT_THAT(list.output, HasSubstr("Driverless\tmaker\tIP_localhost\tlocalhost\tCorvane Brivora 520 series\t20240603\t"));
  // The last column is the one to watch: "add-offered" here, and "-" once the queue has been
  // added.
  EXPECT_THAT(list.output, HasSubstr(" - IPP Everywhere\tadd-offered\n"));

  // The expected queue name is the model with spaces turned into underscores. Its URI leads to
  // port 9100 on loopback, where ippHost_ listens.
  const ProgramResult add = Setup({"--add", "localhost"});
  ASSERT_EQ(add.exitStatus, 0) << add.errors;
  EXPECT_THAT(add.output, HasSubstr("Made queue Corvane_Brivora_520_series for the Corvane Brivora 520 series at "
                                    "socket://localhost:9100, without a driver (jobs go unchanged)."));
  const ProgramResult after = Setup({"--list"});
  EXPECT_THAT(after.output, HasSubstr(" - IPP Everywhere\t-\n"));

  // Loopback has no neighbour entries: the hardware address is given.
  const ProgramResult record = Setup({"--queue", "Corvane_Brivora_520_series", "--mac", "02-5d-00-00-01-09"});
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  const std::string store = ReadFileBytes(Store());
  // The given 02-5d-00-00-01-09 must come out as 025D00000109. Its last byte differs from
  // kPeerMac, so an address picked up from the veth link would not pass.
  EXPECT_THAT(store, HasSubstr("\"Port\"=\"IP_localhost\"\n\"PrinterName\"=\"Corvane_Brivora_520_series\"\n"
                               "\"ConnectionType\"=\"network\"\n\"Hostname\"=\"localhost\"\n"
                               "\"MACAddress\"=\"025D00000109\"\n"));
  // The queue names a host rather than an address, so no IPAddress value may appear anywhere in
  // the file.
  EXPECT_THAT(store, Not(HasSubstr("IPAddress")));
  // The port's section spells it HostName and the printer's entry Hostname; the comparison is
  // case-sensitive, so both spellings are checked.
  EXPECT_THAT(store, HasSubstr("\"HWAddress\"=\"025D00000109\"\n\"HostName\"=\"localhost\"\n"));
  ExpectUpdatedWithTestPage(Downloader(), *ippHost_);
}

TEST_F(SetupInNetworkNamespace, AnAnnouncedQueueIsResolvedThroughAvahi) {
  const ProgramResult list = Setup({"--list"});
  ASSERT_EQ(list.exitStatus, 0) << list.errors;
  EXPECT_THAT(list.output, HasSubstr("Announced\tmaker\tIP_10.213.1.2\t10.213.1.2\tCorvane Brivora 500 series\t20240603\t"
                                     "Corvane Brivora 500 PCL\t-\n"));
  const ProgramResult record = Setup({"--queue", "Announced"});
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  const std::string store = ReadFileBytes(Store());
  EXPECT_THAT(store, HasSubstr("\"Port\"=\"IP_10.213.1.2\"\n\"PrinterName\"=\"Announced\"\n\"ConnectionType\"=\"network\"\n"
                               "\"IPAddress\"=\"10.213.1.2\"\n\"MACAddress\"=\"025D00000102\"\n"));
  ExpectUpdatedWithTestPage(Downloader(), *networkPrinter_);
}

}  // namespace
