// downloader-setup on loopback: a private CUPS with a queue of the maker's
// driver to the printer simulator, a queue to a printer of another make, one
// to an address where nothing answers, a serial queue, an announced
// (dnssd) queue without an Avahi daemon, and a USB queue through the test
// build of the USB channel library. Each printer it records is then brought
// up to date by the program from the recorded store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "SetupTestSupport.h"

using setup_test::Firmware;
using setup_test::InstallDemo;
using setup_test::RunDownloader;
using setup_test::SetupRun;
using ::testing::Not;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

constexpr const char* kMakerAddress = "127.0.0.181";
constexpr const char* kSilentAddress = "127.0.0.182";
constexpr const char* kOtherAddress = "127.0.0.183";

// A store as an installer of other software may leave it: comments, another
// hive, a value of the program's key that is not the installer's.
const std::string kStore =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; the machine's store\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
    "\"ServiceModeValue\"=\"QWERTYUIO\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Corvane]\r\n"
    "\"Window\"=dword:00000001\r\n";

// A function, because the options must be ready when the installation_ member is initialized,
// before SetUp runs.
InstallationOptions MakerPrinter() {
  InstallationOptions options;
  options.simAddress = kMakerAddress;
  return options;
}

// Every test starts from the same six queues and the same store, so the expected listings and
// stores can be written out in full. Setup runs downloader-setup against them; the tests that go
// on to run the downloader check that it can use what was recorded.
class SetupEndToEndTest : public ::testing::Test {
 protected:
  // Queue Brivora comes with the installation; the other five are added here, one for each kind of
  // answer the setup program must tell apart.
  void SetUp() override {
    ASSERT_EQ(installation_.Problem(), "");
    InstallDemo(installation_);
    ASSERT_TRUE(other_.Ready()) << other_.Error();
    PrivateCups& cups = installation_.Cups();
    // The contimeout option limits how long the CUPS socket backend tries to connect, here to 3
    // seconds.
    ASSERT_TRUE(cups.AddRawQueue("Elsewhere", std::string("socket://") + kOtherAddress + ":9100/?contimeout=3"));
    // No simulator is started at this address, so the queue exists while its printer stays silent.
    ASSERT_TRUE(cups.AddRawQueue("Nobody", std::string("socket://") + kSilentAddress + ":9100/?contimeout=3"));
    ASSERT_TRUE(cups.AddRawQueue("Serial", "serial:/dev/ttyS0?baud=9600"));
    ASSERT_TRUE(cups.AddRawQueue("Announced", "dnssd://Brivora%20500._pdl-datastream._tcp.local/"));
    // This queue is given the driver's name as its model, and the listing shows that name in place
    // of \"Local Raw Printer\".
    ASSERT_TRUE(cups.AddRawQueue("Attached", "usb:/dev/usb/lp0", "Corvane Brivora 500 PCL"));
    // Written last and with truncation, so it replaces any store the installation has made. Binary
    // mode keeps the CRLF line ends that the byte comparisons rely on.
    std::ofstream(Store(), std::ios::binary | std::ios::trunc) << kStore;
  }

  std::string Store() const { return (installation_.Folder() / "registry.reg").string(); }
  // Runs setup without a terminal, so the arguments have to say everything and there is no dialog.
  ProgramResult Setup(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& env = {}) {
    return RunProgram(SetupRun(installation_, arguments, env));
  }
  // The USB channel library's test build, to the maker's simulator.
  std::map<std::string, std::string> UsbEnvironment() const {
    // The library path lets the loader find the test build first, and the second variable leads
    // that library to the maker's simulator on port 9101. A test that reaches the printer over USB
    // passes both, to the downloader as well as to setup.
    return {{"LD_LIBRARY_PATH", std::string(BUILD_BIN_DIR) + "/usb-sim"},
            {"CORVANE_USB_SIMULATOR", std::string(kMakerAddress) + ":9101"}};
  }
  // Expects two jobs in a fixed order, the firmware first and the test page second. The arrival is
  // awaited because jobs reach the simulator through CUPS.
  void ExpectUpdatedWithTestPage(const ProgramResult& run) {
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_TRUE(installation_.WaitForJobs(2));
    const std::vector<std::string> jobs = installation_.ReceivedJobs();
    // Compares the whole content, so a job that was shortened or altered on the way fails.
    EXPECT_EQ(jobs.front(), Firmware());
    EXPECT_THAT(run.errors, HasSubstr("The firmware in your printer is now being updated."));
    EXPECT_THAT(run.errors, HasSubstr("A test page has been sent to your printer."));
  }

  Installation installation_{MakerPrinter()};
  // This simulator loads the same ready state as a maker's printer, and only its make and model
  // are replaced. It therefore answers fully, with datecode 20240603, and can be turned down for
  // nothing but its model.
  PrinterSimProcess other_{{"--state", std::string(TEST_DATA_DIR) + "/printer/ready.state", "--address", kOtherAddress,
                            "--http-port", "8080", "--raw-port", "9100", "--usb-port", "9101", "--set",
                            "make_and_model=Kestrel LaserWriter 9"}};
};

// The USB environment is needed for queue Attached, whose printer answers only through the channel
// library.
TEST_F(SetupEndToEndTest, ListsEveryQueueWithWhatAnswersThere) {
  const ProgramResult list = Setup({"--list"}, UsbEnvironment());
  // A queue that cannot be reached is a row of the listing, not a failure of the command.
  EXPECT_EQ(list.exitStatus, 0) << list.errors;
  // One line for each queue, sorted by name, with tabs between the fields: queue, verdict, port,
  // address, model, datecode, driver and problem. A dash stands for a field without a value. The
  // verdicts are maker, other, silent and no-address; other means that a printer answered with a
  // model the manifest does not name.
  EXPECT_EQ(list.output,
            "Announced\tno-address\t-\t-\t-\t-\tLocal Raw Printer\tthe DNS-SD name does not resolve (is avahi-daemon "
            "running on the system bus?)\n"
            "Attached\tmaker\tUSB001\tUSB001\tCorvane Brivora 500 series\t20240603\tCorvane Brivora 500 PCL\t-\n"
            "Brivora\tmaker\tIP_127.0.0.181\t127.0.0.181\tCorvane Brivora 500 series\t20240603\tCorvane Brivora 500 "
            "PCL\t-\n"
            "Elsewhere\tother\tIP_127.0.0.183\t127.0.0.183\tKestrel LaserWriter 9\t20240603\tLocal Raw Printer\t-\n"
            "Nobody\tsilent\tIP_127.0.0.182\t127.0.0.182\t-\t-\tLocal Raw Printer\tno configuration document from the "
            "printer's web server\n"
            "Serial\tno-address\t-\t-\t-\t-\tLocal Raw Printer\tthe device URI gives no printer address\n");
  // Listing only reads, so the store must keep each byte.
  EXPECT_EQ(ReadFileBytes(Store()), kStore);
}

TEST_F(SetupEndToEndTest, RecordsTheMakersNetworkPrinterForTheProgram) {
  // The hardware address is given in lower case with colons and must be stored as 0012A9B3C4D5, in
  // capitals and without separators.
  const ProgramResult record = Setup({"--queue", "Brivora", "--mac", "00:12:a9:b3:c4:d5"});
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  EXPECT_EQ(record.output, "Recorded queue Brivora (Corvane Brivora 500 series, firmware 20240603) in " + Store() +
                               ": Port IP_127.0.0.181, ConnectionType network, MACAddress 0012A9B3C4D5.\n");
  // Comparing the whole file shows what is kept as well as what is added. The comment,
  // ServiceModeValue and the other hive survive, and the new values follow those already in the
  // program's key. Each missing parent of the port's key gets a section of its own, down to the
  // one that holds HWAddress, and all of them go in before HKEY_CURRENT_USER.
  EXPECT_EQ(ReadFileBytes(Store()),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; the machine's store\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
            "\"ServiceModeValue\"=\"QWERTYUIO\"\r\n"
            "\"Port\"=\"IP_127.0.0.181\"\r\n"
            "\"PrinterName\"=\"Brivora\"\r\n"
            "\"ConnectionType\"=\"network\"\r\n"
            "\"IPAddress\"=\"127.0.0.181\"\r\n"
            "\"MACAddress\"=\"0012A9B3C4D5\"\r\n"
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
            "Port\\Ports\\IP_127.0.0.181]\r\n"
            "\"HWAddress\"=\"0012A9B3C4D5\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane]\r\n"
            "\"Window\"=dword:00000001\r\n");
  // The downloader gets no printer from the test, only the store just written, so this fails if
  // the two programs disagree about its values.
  ExpectUpdatedWithTestPage(RunDownloader(installation_));
}

TEST_F(SetupEndToEndTest, RecordsTheMakersUsbPrinterForTheProgram) {
  // No --mac is given: a directly connected printer is recorded without a hardware address, while
  // a network printer is refused when none can be found.
  const ProgramResult record = Setup({"--queue", "Attached"}, UsbEnvironment());
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  const std::string store = ReadFileBytes(Store());
  EXPECT_THAT(store, HasSubstr("\"Port\"=\"USB001\"\r\n\"PrinterName\"=\"Attached\"\r\n\"ConnectionType\"=\"direct\"\r\n"));
  EXPECT_THAT(store, Not(HasSubstr("MACAddress")));
  // No USB printer is attached here: the queue's jobs go to the simulator's
  // raw port instead, while the program reads the documents over the USB
  // channel library as the store says.
  ProgramRun lpadmin;
  lpadmin.program = "/usr/sbin/lpadmin";
  // For an existing queue, -p with -v replaces the device URI and keeps the queue's name, which is
  // what the store refers to.
  lpadmin.arguments = {"-p", "Attached", "-v", std::string("socket://") + kMakerAddress + ":9100"};
  // Leads lpadmin to the private scheduler, so the machine's own queues stay untouched.
  lpadmin.environment = {{"CUPS_SERVER", installation_.Cups().Socket()}};
  ASSERT_EQ(RunProgram(lpadmin).exitStatus, 0);
  ExpectUpdatedWithTestPage(RunDownloader(installation_, UsbEnvironment()));
  // The jobs now travel over a socket, so this log line is what shows that the printer's documents
  // were read over USB.
  EXPECT_THAT(installation_.Log(), HasSubstr("DeviceInfo: Initialize - connection Type USB"));
}

TEST_F(SetupEndToEndTest, RemovesOnlyTheInstallersValues) {
  // Records a printer first, so that there is something to remove.
  ASSERT_EQ(Setup({"--queue", "Brivora", "--mac", "0012A9B3C4D5"}).exitStatus, 0);
  const ProgramResult removal = Setup({"--remove"});
  ASSERT_EQ(removal.exitStatus, 0) << removal.errors;
  const std::string store = ReadFileBytes(Store());
  // The blank line straight after ServiceModeValue shows that nothing else is left in the
  // program's key, while the comment and the value from outside the installer are still there.
  EXPECT_THAT(store, StartsWith("Windows Registry Editor Version 5.00\r\n\r\n; the machine's store\r\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
                                "\"ServiceModeValue\"=\"QWERTYUIO\"\r\n\r\n"));
  // The quotes are part of the searched text. Without them, Port would also match a key path such
  // as \"Corvane Standard TCP/IP Port\".
  for (const char* name : {"\"Port\"", "\"PrinterName\"", "\"ConnectionType\"", "\"IPAddress\"", "\"MACAddress\""}) {
    EXPECT_THAT(store, Not(HasSubstr(name)));
  }
}

TEST_F(SetupEndToEndTest, AddsARawQueueForTheMakersPrinterAndItIsRecorded) {
  // Adding makes a queue but records nothing; the output names the second command, which is run
  // further down.
  const ProgramResult add = Setup({"--add", kMakerAddress});
  ASSERT_EQ(add.exitStatus, 0) << add.errors;
  // The queue's name is the printer's model with underscores for the blanks.
  EXPECT_EQ(add.output,
            "Made queue Corvane_Brivora_500_series for the Corvane Brivora 500 series at socket://127.0.0.181:9100, "
            "without a driver (jobs go unchanged).\nRecord it with: downloader-setup --queue "
            "Corvane_Brivora_500_series\n");
  // A second one gets a name of its own.
  const ProgramResult again = Setup({"--add", kMakerAddress});
  // The blank after the name is part of the match, so the name must end in -2. The first queue is
  // kept, not replaced.
  EXPECT_THAT(again.output, HasSubstr("Made queue Corvane_Brivora_500_series-2 "));
  const ProgramResult record = Setup({"--queue", "Corvane_Brivora_500_series", "--mac", "0012A9B3C4D5"});
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  ExpectUpdatedWithTestPage(RunDownloader(installation_));
}

// CUPS offers the maker's driver (lpinfo -m lists the manifest's driverName):
// the new queue has it.
TEST_F(SetupEndToEndTest, AddsAQueueWithTheMakersDriverWhenCupsHasIt) {
  const std::filesystem::path drivers = installation_.Folder() / "drivers";
  std::filesystem::create_directories(drivers);
  // The stream is a temporary and closes with this statement, so the driver file is complete
  // before the scheduler below starts.
  std::ofstream(drivers / "brivora.ppd")
      << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BRIVORA.PPD\"\n*Manufacturer: \"Corvane\"\n"
         "*Product: \"(Corvane Brivora 500 PCL)\"\n*ModelName: \"Corvane Brivora 500 PCL\"\n"
         "*ShortNickName: \"Corvane Brivora 500 PCL\"\n*NickName: \"Corvane Brivora 500 PCL\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*ColorDevice: False\n*OpenUI *PageSize: PickOne\n"
         "*DefaultPageSize: Letter\n*PageSize Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n";
  // A second scheduler of its own, because the driver folder is an option given when the scheduler
  // is made, and the fixture's one is already running.
  PrivateCups::Options options;
  options.driverFolder = drivers;
  PrivateCups cups(options);
  ASSERT_TRUE(cups.Ok()) << cups.Error();
  // Passed to each setup run below, so that it asks this scheduler and not the installation's.
  const std::map<std::string, std::string> scheduler{{"CUPS_SERVER", cups.Socket()}};
  // The localization job's manifest names the driver.
  installation_.AddFile("demo-localization.xml",
                        ReadFileBytes(std::string(EXAMPLES_DIR) + "/demo-localization.xml"));
  // The driver is chosen by name: the one in this manifest equals the NickName in the driver file,
  // Corvane Brivora 500 PCL. In the test before, no such driver is found and the queue is made
  // without one.
  const ProgramResult add = Setup({"--add", kMakerAddress, "--manifest", "demo-localization.xml"}, scheduler);
  ASSERT_EQ(add.exitStatus, 0) << add.errors;
  EXPECT_THAT(add.output, HasSubstr("at socket://127.0.0.181:9100, with the driver Corvane Brivora 500 PCL."));
  const ProgramResult list = Setup({"--list"}, scheduler);
  // This scheduler started without queues, so the new one is the only row and the fixture's six do
  // not appear.
  EXPECT_EQ(list.output,
            "Corvane_Brivora_500_series\tmaker\tIP_127.0.0.181\t127.0.0.181\tCorvane Brivora 500 series\t20240603\t"
            "Corvane Brivora 500 PCL\t-\n");
}

// One command line that setup must turn down. The line is held without the program's name in front
// and the line end after it; the test adds both.
struct Refusal {
  std::string name;
  std::vector<std::string> arguments;
  // 2 when the arguments themselves cannot be accepted, 1 when they can but the queue or its
  // printer cannot be used.
  int exitStatus;
  std::string line;
};

// The base fixture has no parameter, so the parameter interface is mixed in here; the queues, the
// store and the helpers stay the same.
class SetupRefusalTest : public SetupEndToEndTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SetupRefusalTest, SaysWhyInOneLineAndLeavesTheStoreAsItWas) {
  const ProgramResult run = Setup(GetParam().arguments);
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(run.output, "");
  // Full equality, not a search: a second line or a stray warning would fail the test.
  EXPECT_EQ(run.errors, "downloader-setup: " + GetParam().line + "\n");
  EXPECT_EQ(ReadFileBytes(Store()), kStore);
  // A refusal must not leave a print job behind either.
  EXPECT_THAT(installation_.Cups().Jobs().value_or(std::vector<test_support::CupsJob>{}), SizeIs(0));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SetupRefusalTest,
    ::testing::Values(
        Refusal{"UnknownQueue", {"--queue", "Nowhere"}, 1,
                "CUPS has no queue named \"Nowhere\"; nothing was recorded"},
        Refusal{"NotAnswering", {"--queue", "Nobody", "--mac", "0012A9B3C4D5"}, 1,
                "the printer of queue Nobody at 127.0.0.182 does not answer with its configuration; nothing was "
                "recorded"},
        Refusal{"AnotherMake", {"--queue", "Elsewhere", "--mac", "0012A9B3C4D5"}, 1,
                "queue Elsewhere prints to the model Kestrel LaserWriter 9, not one of the manifest's models; nothing "
                "was recorded"},
        Refusal{"NoHardwareAddress", {"--queue", "Brivora"}, 1,
                "the neighbour table has no hardware address for 127.0.0.181 (queue Brivora); give it with --mac; "
                "nothing was recorded"},
        Refusal{"NoAddress", {"--queue", "Serial"}, 1,
                "queue Serial gives no printer address (the device URI gives no printer address); nothing was "
                "recorded"},
        Refusal{"AnnouncedWithoutAvahi", {"--queue", "Announced"}, 1,
                "queue Announced gives no printer address (the DNS-SD name does not resolve (is avahi-daemon running "
                "on the system bus?)); nothing was recorded"},
        Refusal{"BadHardwareAddress", {"--queue", "Brivora", "--mac", "00:12:a9"}, 2,
                "\"00:12:a9\" is not a hardware address (12 hex digits, bare or separated by ':' or '-')"},
        Refusal{"AddressThatWouldChangeTheUri", {"--add", "127.0.0.181:631/printers/x?y"}, 2,
                "\"127.0.0.181:631/printers/x?y\" is not an IPv6 address (zones are not taken)"},
        Refusal{"HostNameWithBlanks", {"--add", "printer -E"}, 2,
                "\"printer -E\" is neither an IPv4 or IPv6 address nor a host name"},
        Refusal{"AddToAnotherMake", {"--add", "127.0.0.183"}, 1,
                "the printer at 127.0.0.183 is the model Kestrel LaserWriter 9, not one of the manifest's models; no "
                "queue was made"},
        Refusal{"UnknownOption", {"--queue", "Brivora", "--force"}, 2,
                "unknown argument \"--force\" (see downloader-setup --help)"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(SetupEndToEndTest, SaysSoWhenCupsDoesNotRun) {
  // Stopped after SetUp has made the queues, which needs a running scheduler.
  ASSERT_TRUE(installation_.Cups().StopScheduler());
  const ProgramResult list = Setup({"--list"});
  // CUPS not answering has a status of its own, 4, apart from the 1 for a queue that cannot be
  // used.
  EXPECT_EQ(list.exitStatus, 4);
  EXPECT_EQ(list.errors, "downloader-setup: CUPS cannot be asked for its queues: Cannot connect to the print scheduler "
                         "at " + installation_.Cups().Socket() + " (is cupsd running?)\n");
  EXPECT_EQ(ReadFileBytes(Store()), kStore);
}

// The program is installed without a manifest; the bundle brings it.
TEST_F(SetupEndToEndTest, WithoutAManifestBesideItSaysWhereOneComesFrom) {
  // Taken away after the installation put it there, because the other tests need it beside the
  // program.
  std::filesystem::remove(installation_.ProgramFolder() / "manifest.xml");
  const ProgramResult list = Setup({"--list"});
  EXPECT_EQ(list.exitStatus, 5);
  EXPECT_EQ(list.output, "");
  // The message is checked in two parts, its start and its end, as the folder of the manifest lies
  // between them.
  EXPECT_THAT(list.errors, StartsWith("downloader-setup: cannot read the manifest "));
  EXPECT_THAT(list.errors, HasSubstr("/manifest.xml: cannot open the file (put the update bundle's manifest.xml and "
                                     "its files there, or name a manifest with --manifest FILE)\n"));
  EXPECT_EQ(ReadFileBytes(Store()), kStore);
}

TEST_F(SetupEndToEndTest, SaysSoWithoutWriteAccessToTheStore) {
  // Another user than root, for whom the store's folder is not writable.
  const std::filesystem::path store = installation_.Folder() / "registry.reg";
  // The other user must be able to enter and read both folders; otherwise the run would fail at
  // starting the program and not at the store. The bits are added to those already set, and write
  // is not among them, which is the point of the test.
  std::filesystem::permissions(installation_.Folder(), std::filesystem::perms::others_exec |
                                                           std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  std::filesystem::permissions(installation_.ProgramFolder(), std::filesystem::perms::others_exec |
                                                                  std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  ProgramRun run = SetupRun(installation_, {"--queue", "Brivora", "--mac", "0012A9B3C4D5"});
  // setpriv takes its own options first, then the program and that program's arguments. The path
  // of setup is therefore put in front of its arguments here, before the next line overwrites
  // run.program.
  run.arguments.insert(run.arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", run.program});
  run.program = "/usr/bin/setpriv";
  const ProgramResult denied = RunProgram(run);
  // A store that may not be written gives status 3, and the message names the remedy.
  EXPECT_EQ(denied.exitStatus, 3);
  EXPECT_EQ(denied.errors, "downloader-setup: the registry store " + store.string() +
                               " may not be written by this user (run downloader-setup as root)\n");
  EXPECT_EQ(ReadFileBytes(store.string()), kStore);
}

// Root's umask of 077 (sudo keeps the user's when it is stricter) must not
// hide a new store from the users who run the program.
TEST_F(SetupEndToEndTest, MakesANewStoreAndItsFoldersReadableForEveryUser) {
  namespace fs = std::filesystem;
  // Neither this folder nor the one below it exists yet, so setup has to make both before it can
  // write the store.
  const fs::path etc = installation_.Folder() / "etc";
  const fs::path store = etc / "corvane" / "registry.reg";
  ProgramRun run = SetupRun(installation_, {"--queue", "Brivora", "--mac", "0012A9B3C4D5"},
                            {{"CORVANE_REGISTRY_FILE", store.string()}});
  // The shell takes the word after the script as $0, here setup's path, and the rest as $@. With
  // exec, setup replaces the shell and so runs under the umask just set.
  run.arguments.insert(run.arguments.begin(), {"-c", "umask 077 && exec \"$0\" \"$@\"", run.program});
  run.program = "/bin/sh";
  const ProgramResult record = RunProgram(run);
  ASSERT_EQ(record.exitStatus, 0) << record.errors;
  const fs::perms readable = fs::perms::others_read | fs::perms::group_read;
  for (const fs::path& folder : {etc, etc / "corvane"}) {
    // Only the read and search bits of group and others are compared; the rest may be anything. A
    // folder made plainly under umask 077 would have 0700 and fail. Folders need the search bit as
    // well as read, or the store inside could not be opened.
    EXPECT_EQ(fs::status(folder).permissions() & (readable | fs::perms::others_exec | fs::perms::group_exec),
              readable | fs::perms::others_exec | fs::perms::group_exec)
        << folder;
  }
  // The store is a file, so read permission is enough.
  EXPECT_EQ(fs::status(store).permissions() & readable, readable);
}

TEST_F(SetupEndToEndTest, ChoosesOnTheTerminal) {
  // Without --queue, setup on a terminal shows a numbered list and asks. The hardware address is
  // still given, since the store holds none for any printer yet.
  ProgramRun run = SetupRun(installation_, {"--mac", "0012A9B3C4D5"});
  run.onTerminal = true;
  // Each pair is a text to wait for and what is then typed. The dialog must survive two answers
  // that choose nothing, \"?\" and 9, before 3 picks a printer. The numbers follow the sorted
  // names: Announced is 1, Attached 2, Brivora 3 and Elsewhere 4.
  run.replies = {{"cancel)", "?\n"}, {"c to cancel)", "9\n"}, {"no printer 9", "3\n"}};
  const ProgramResult chosen = RunProgram(run);
  EXPECT_EQ(chosen.exitStatus, 0) << chosen.output;
  EXPECT_THAT(chosen.output, HasSubstr("3. Brivora (IP_127.0.0.181): Corvane Brivora 500 series, firmware 20240603"));
  // A printer of another make is listed with the reason it does not fit, instead of being left
  // out.
  EXPECT_THAT(chosen.output, HasSubstr("4. Elsewhere (IP_127.0.0.183): Kestrel LaserWriter 9 (not a model of the manifest)"));
  EXPECT_THAT(chosen.output, HasSubstr("Enter alone takes the printer recorded now"));
  EXPECT_THAT(chosen.output, HasSubstr("Recorded queue Brivora "));
  EXPECT_THAT(ReadFileBytes(Store()), HasSubstr("\"PrinterName\"=\"Brivora\""));
}

// A choice that cannot be recorded says why and asks again; Enter alone then
// records the printer of the store again, with the hardware address the
// store holds for it (the neighbour table knows none on loopback).
TEST_F(SetupEndToEndTest, ARefusedChoiceAsksAgainAndEnterRecordsTheSamePrinterAgain) {
  // Gives the store a current printer, which the prompt then offers in brackets as the choice for
  // Enter alone.
  ASSERT_EQ(Setup({"--queue", "Brivora", "--mac", "0012A9B3C4D5"}).exitStatus, 0);
  const std::string recorded = ReadFileBytes(Store());

  // No --mac this time, so the hardware address can only come from the store.
  ProgramRun run = SetupRun(installation_, {});
  run.onTerminal = true;
  // The prompt is the same both times, so the middle pair waits for the refusal before the prompt
  // is looked for again. First 4 chooses Elsewhere, which is refused for its model; then Enter
  // takes Brivora.
  run.replies = {{"c to cancel) [Brivora]", "4\n"}, {"not one of the manifest's models", ""},
                 {"c to cancel) [Brivora]", "\n"}};
  const ProgramResult chosen = RunProgram(run);

  EXPECT_EQ(chosen.exitStatus, 0) << chosen.output;
  EXPECT_THAT(chosen.output, HasSubstr("queue Elsewhere prints to the model Kestrel LaserWriter 9"));
  EXPECT_THAT(chosen.output, HasSubstr("Recorded queue Brivora "));
  EXPECT_THAT(chosen.output, HasSubstr("MACAddress 0012A9B3C4D5"));
  // Recording the same printer again must change no byte: no value is doubled and no section is
  // added.
  EXPECT_EQ(ReadFileBytes(Store()), recorded);

  // The same holds without a terminal. This is the command that the NoHardwareAddress case sees
  // refused; here it succeeds because the store already has the address.
  const ProgramResult again = Setup({"--queue", "Brivora"});
  EXPECT_EQ(again.exitStatus, 0) << again.errors;
  EXPECT_EQ(ReadFileBytes(Store()), recorded);
}

}  // namespace
