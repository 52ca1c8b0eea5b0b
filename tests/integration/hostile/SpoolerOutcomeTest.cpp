// The built program against CUPS queues whose printer never gets the job, or
// gets it and refuses it: a paused queue, a queue that rejects jobs, a
// DNS-SD printer that cannot be found, an IPP printer (ippeveprinter) that
// refuses raw documents and one that keeps them, a raw port that drops the
// connection in the middle of a 64 MiB firmware, and a scheduler killed
// mid-job. Each run sends a firmware file and a test page; each row checks
// the log, the user's message, that no progress dialog ran for a firmware
// the printer did not take, and that nothing is left queued in CUPS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Installation.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr const char* kFirmwareName = "firmware/fw.rfu";
constexpr const char* kPageFailure = "Failure to print.";
constexpr const char* kPageSent = "A test page has been sent to your printer.";
constexpr const char* kAutoSendFailed = "AutoFwDl-start - SendPrintJob failed";
constexpr const char* kPageSendFailed = "CustomPrnDl-DownloadFileToPrinter - SendPrintJob failed";
constexpr const char* kProgressDialog = "AutoFwDlg::OnInitDialog";

std::string FirmwareManifest() {
  return std::string(R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware">
    <NotReadyStates><NotReadyState>processing</NotReadyState></NotReadyStates>
    <DownloadFile ready="true" version="20260101" busytime="0.05" models="Corvane Brivora 500 series">)") +
         kFirmwareName + R"(</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";
}

constexpr const char* kPageManifest = R"(<?xml version="1.0"?>
<PrintJobs>
  <CustomPrnDl name="Test page">
    <DownloadFile language="default">pages/default.prn</DownloadFile>
  </CustomPrnDl>
</PrintJobs>
)";

std::string Firmware() { return ReadFileBytes(std::string(TEST_DATA_DIR) + "/printer/firmware-20260101.rfu"); }

// The firmware padded to 64 MiB after its datecode line: the same firmware
// to the printer, and a long job for the spooler.
std::string LargeFirmware() {
  std::string file = Firmware();
  const std::string padding = "\n; padding of the firmware image 0123456789abcdef";
  file.reserve((64u << 20) + padding.size());
  while (file.size() < (64u << 20)) file += padding;
  return file;
}

std::string Page() { return "\x1B%-12345X@PJL JOB NAME=\"page\"\r\nA test page\r\n\x1B%-12345X"; }

// A process of the test, ended (SIGTERM, then SIGKILL) when the object goes.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::vector<std::string>& extraEnvironment, const fs::path& output) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args = NullTerminated(argv);
    std::vector<char*> env = NullTerminated(environment);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

 private:
  pid_t pid_ = 0;
};

// A port of loopback that nothing listens on now.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

// An IPP printer of CUPS's own tools on loopback, without DNS-SD
// advertisements; it wants a system bus for its DNS-SD library, so it gets
// a private one. `formats` are the document formats it takes; it keeps
// every document it takes in its folder.
class IppPrinter {
 public:
  IppPrinter(const fs::path& folder, const std::string& formats) : folder_(folder), port_(FreeLoopbackPort()) {
    fs::create_directories(folder_ / "spool");
    const fs::path bus = folder_ / "system-bus";
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>system</type><listen>unix:path="
        << bus.string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/><allow user=\"*\"/></policy>"
           "</busconfig>\n";
    bus_ = std::make_unique<Child>(std::vector<std::string>{"dbus-daemon", "--nofork",
                                                            "--config-file=" + (folder_ / "bus.conf").string()},
                                   std::vector<std::string>{}, folder_ / "bus.log");
    for (int i = 0; i < 500 && !fs::exists(bus); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> argv{"/usr/sbin/ippeveprinter", "-r", "off", "-n", "localhost", "-p", std::to_string(port_),
                                  "-d", (folder_ / "spool").string(), "-k", "-v"};
    if (!formats.empty()) {
      argv.push_back("-f");
      argv.push_back(formats);
    }
    argv.push_back("Test IPP printer");
    printer_ = std::make_unique<Child>(argv, std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus.string()},
                                       folder_ / "printer.log");
    for (int i = 0; i < 1000 && !Answers(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  bool Ok() const { return printer_->Running() && Answers(port_); }
  std::string Uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print"; }
  std::string Log() const { return ReadFileBytes((folder_ / "printer.log").string()); }
  // The documents it kept, byte for byte.
  std::vector<std::string> Documents() const {
    std::vector<std::string> documents;
    for (const auto& entry : fs::directory_iterator(folder_ / "spool")) {
      documents.push_back(ReadFileBytes(entry.path().string()));
    }
    return documents;
  }

 private:
  fs::path folder_;
  int port_;
  std::unique_ptr<Child> bus_;
  std::unique_ptr<Child> printer_;
};

// What became of the firmware and of the test page, each sent by a run of
// its own.
struct Outcome {
  ProgramResult firmware;
  std::string firmwareLog;
  ProgramResult page;
  std::string pageLog;
};

class SpoolerOutcomeTest : public ::testing::Test {
 protected:
  void Install(const std::vector<std::string>& simArguments, const std::string& firmware) {
    installation.reset();
    InstallationOptions options;
    options.simArguments = simArguments;
    options.simAddress = "127.0.0.61";  // a printer of these tests' own
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddFile(kFirmwareName, firmware);
    installation->AddFile("pages/default.prn", Page());
    installation->AddFile("manifest.xml", FirmwareManifest());
    installation->AddFile("page.xml", kPageManifest);
  }
  // Points the printer's queue elsewhere; the program finds it by its name.
  // Without a driver the queue hands IPP printers its jobs as raw documents
  // ("application/vnd.cups-raw"), not as documents of an unknown type.
  void QueueTo(const std::string& uri, const std::string& driver = "Corvane Brivora 500 PCL") {
    ASSERT_TRUE(installation->Cups().AddRawQueue("Brivora", uri, driver)) << installation->Cups().Error();
  }
  Outcome RunBoth(seconds longest, const std::map<std::string, std::string>& environment = {},
                  const std::vector<std::string>& unset = {}) {
    Outcome outcome;
    outcome.firmware = Run({}, longest, environment, unset);
    outcome.firmwareLog = installation->Log();
    outcome.page = Run({"-manifest", "page.xml"}, longest, environment, unset);
    outcome.pageLog = installation->Log();
    return outcome;
  }
  ProgramResult Run(const std::vector<std::string>& arguments, seconds longest,
                    const std::map<std::string, std::string>& environment = {},
                    const std::vector<std::string>& unset = {}) {
    ProgramRun run = Isolated(installation->Prepare(arguments, environment));
    run.deadline = longest;
    run.unsetEnvironment.insert(run.unsetEnvironment.end(), unset.begin(), unset.end());
    ProgramResult result = RunProgram(run);
    EXPECT_TRUE(result.exited) << "killed at the deadline";
    return result;
  }
  // Copies of the program run by the same user keep their jobs apart with
  // locks in the user's runtime folder, and other tests of the machine run
  // the program too: the program gets a runtime folder of its own, in a
  // mount namespace of its own (the same process, the same everything else).
  static ProgramRun Isolated(ProgramRun run) {
    if (::geteuid() != 0 || !fs::exists("/usr/bin/unshare") || !fs::is_directory("/run/user")) return run;
    std::vector<std::string> arguments{"--mount", "--propagation", "private", "/bin/sh", "-c",
                                       "mount -t tmpfs -o mode=0755 tmpfs /run/user && mkdir -m 0700 /run/user/0 && "
                                       "exec \"$0\" \"$@\"",
                                       run.program};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    run.program = "/usr/bin/unshare";
    run.arguments = std::move(arguments);
    return run;
  }
  void ExpectNothingQueued() {
    const auto unfinished = installation->Cups().UnfinishedJobs();
    ASSERT_TRUE(unfinished) << installation->Cups().Error();
    EXPECT_THAT(*unfinished, IsEmpty()) << "a job is still queued in CUPS";
  }

  std::unique_ptr<Installation> installation;
};

// Both jobs fail: the firmware silently, without its progress dialog; the
// test page with its message. `line` is in both logs.
void ExpectBothFailed(const Outcome& outcome, const std::string& line) {
  EXPECT_THAT(outcome.firmwareLog, HasSubstr(kAutoSendFailed));
  EXPECT_THAT(outcome.firmwareLog, Not(HasSubstr(kProgressDialog)));
  EXPECT_THAT(outcome.firmwareLog, HasSubstr(line));
  EXPECT_THAT(outcome.pageLog, HasSubstr(kPageSendFailed));
  EXPECT_THAT(outcome.pageLog, HasSubstr(line));
  EXPECT_THAT(outcome.page.errors, HasSubstr(kPageFailure));
  EXPECT_THAT(outcome.page.errors, Not(HasSubstr(kPageSent)));
}

TEST_F(SpoolerOutcomeTest, APausedQueueGetsNothing) {
  ASSERT_NO_FATAL_FAILURE(Install({}, Firmware()));
  ASSERT_TRUE(installation->Cups().PauseQueue("Brivora")) << installation->Cups().Error();
  const Outcome outcome = RunBoth(seconds(60));
  ExpectBothFailed(outcome, "Downloader - RawDataToPrinter: the queue takes no job now [queue stopped (paused)");
  EXPECT_THAT(outcome.firmwareLog, HasSubstr("Downloader - RawDataToPrinter: StartDocPrinter() failed"));
  ExpectNothingQueued();
  const auto jobs = installation->Cups().Jobs();
  ASSERT_TRUE(jobs);
  EXPECT_THAT(*jobs, IsEmpty()) << "nothing may even be sent to a paused queue";
}

TEST_F(SpoolerOutcomeTest, AQueueThatRejectsJobs) {
  ASSERT_NO_FATAL_FAILURE(Install({}, Firmware()));
  ASSERT_TRUE(installation->Cups().RejectJobs("Brivora")) << installation->Cups().Error();
  const Outcome outcome = RunBoth(seconds(60));
  ExpectBothFailed(outcome, "Downloader - RawDataToPrinter: StartDocPrinter() failed");
  ExpectNothingQueued();
}

TEST_F(SpoolerOutcomeTest, ADnsSdPrinterThatCannotBeFound) {
  ASSERT_NO_FATAL_FAILURE(Install({}, Firmware()));
  // Without a DNS-SD daemon on the machine nothing is looked up on a network.
  QueueTo("dnssd://Nobody%20Here._pdl-datastream._tcp.local/");
  const Outcome outcome = RunBoth(seconds(150));
  ExpectBothFailed(outcome, "Downloader - RawDataToPrinter: the printer did not take the job [the job did not "
                            "finish printing within 61 s");
  EXPECT_THAT(outcome.firmwareLog, HasSubstr("Downloader - RawDataToPrinter: EndDocPrinter() failed"));
  EXPECT_THAT(outcome.firmwareLog, HasSubstr("Unable to locate printer"));
  ExpectNothingQueued();
}

TEST_F(SpoolerOutcomeTest, AnIppPrinterThatRefusesRawDocuments) {
  ASSERT_NO_FATAL_FAILURE(Install({}, Firmware()));
  IppPrinter printer(installation->Folder() / "ipp", "");
  ASSERT_TRUE(printer.Ok()) << printer.Log();
  QueueTo(printer.Uri(), "");
  const Outcome outcome = RunBoth(seconds(150));
  ExpectBothFailed(outcome, "Downloader - RawDataToPrinter: EndDocPrinter() failed");
  EXPECT_THAT(outcome.firmwareLog, HasSubstr("[completed with errors: job completed (processing-to-stop-point): "
                                             "Unable to add document to print job.]"));
  EXPECT_THAT(printer.Documents(), IsEmpty());
  ExpectNothingQueued();
}

TEST_F(SpoolerOutcomeTest, AnIppPrinterThatTakesRawDocumentsGetsThemWhole) {
  ASSERT_NO_FATAL_FAILURE(Install({}, Firmware()));
  IppPrinter printer(installation->Folder() / "ipp", "application/vnd.cups-raw,application/octet-stream");
  ASSERT_TRUE(printer.Ok()) << printer.Log();
  QueueTo(printer.Uri(), "");
  const Outcome outcome = RunBoth(seconds(150));
  EXPECT_THAT(outcome.firmwareLog, HasSubstr("Downloader - SendPrintJob - Live, back from download of binary (RFU), "
                                             "apparently successful"));
  EXPECT_THAT(outcome.firmwareLog, HasSubstr("[queue idle; job completed"));
  EXPECT_THAT(outcome.firmwareLog, HasSubstr(kProgressDialog));
  EXPECT_THAT(outcome.firmwareLog, Not(HasSubstr("failed")));
  EXPECT_THAT(outcome.page.errors, HasSubstr(kPageSent));
  EXPECT_THAT(printer.Documents(), ::testing::UnorderedElementsAre(Firmware(), Page()));
  ExpectNothingQueued();
}

TEST_F(SpoolerOutcomeTest, ARawPortThatDropsTheConnectionInTheMiddleOfTheFirmware) {
  // The port closes each job's connection after its first MiB: the firmware
  // breaks off, the test page (smaller) arrives.
  ASSERT_NO_FATAL_FAILURE(Install({"--fault", "raw-close"}, LargeFirmware()));
  const Outcome outcome = RunBoth(seconds(180));
  EXPECT_THAT(outcome.firmwareLog, HasSubstr(kAutoSendFailed));
  EXPECT_THAT(outcome.firmwareLog, Not(HasSubstr(kProgressDialog)));
  EXPECT_THAT(outcome.firmwareLog,
              HasSubstr("Downloader - RawDataToPrinter: the printer did not take the job [job aborted"));
  EXPECT_THAT(outcome.page.errors, HasSubstr(kPageSent));
  ExpectNothingQueued();
}

TEST_F(SpoolerOutcomeTest, TheSchedulerKilledInTheMiddleOfTheJob) {
  ASSERT_NO_FATAL_FAILURE(Install({}, LargeFirmware()));
  std::thread killer([this] {
    const auto deadline = std::chrono::steady_clock::now() + seconds(60);
    while (installation->Log().find("download of binary (RFU) starts") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    installation->Cups().KillScheduler();
  });
  const ProgramResult result = Run({}, seconds(180));
  killer.join();
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr(kAutoSendFailed));
  EXPECT_THAT(log, Not(HasSubstr(kProgressDialog)));
  EXPECT_THAT(log, HasSubstr("Downloader - RawDataToPrinter: spooler says"));
  // The scheduler started again must not print what it had of the job.
  ASSERT_TRUE(installation->Cups().StartScheduler()) << installation->Cups().Error();
  ExpectNothingQueued();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(installation->ReceivedJobs().empty());
  // And the test page, with the scheduler gone, is a failure to print.
  ASSERT_TRUE(installation->Cups().KillScheduler());
  const ProgramResult page = Run({"-manifest", "page.xml"}, seconds(60));
  EXPECT_THAT(page.errors, HasSubstr("Failure to print."));
  EXPECT_THAT(installation->Log(), HasSubstr("Downloader - EnumeratePrinters - spooler says 1282 (Cannot connect to "
                                             "the print scheduler at "));
}

TEST_F(SpoolerOutcomeTest, ALocaleWithAModifierStillReachesTheScheduler) {
  ASSERT_NO_FATAL_FAILURE(Install({}, Firmware()));
  const Outcome outcome = RunBoth(seconds(120), {{"LANG", "de_DE@euro"}}, {"LC_ALL", "LC_MESSAGES", "LANGUAGE"});
  EXPECT_THAT(outcome.firmwareLog, Not(HasSubstr("failed")));
  EXPECT_THAT(outcome.pageLog, Not(HasSubstr("failed")));
  EXPECT_THAT(outcome.page.errors, HasSubstr("A test page has been sent to your printer."));
  ASSERT_TRUE(installation->WaitForJobs(2));
  EXPECT_THAT(installation->ReceivedJobs(), ::testing::ElementsAre(Firmware(), Page()));
  ExpectNothingQueued();
}

// ---- A signal to end the program while the firmware is being written to
// the spooler: the job is cancelled (no empty or partial job is left in the
// queue), the program ends by that signal, and the log says so.

// The firmware padded to 256 MiB: its writing lasts long enough to be caught.
std::string HugeFirmware() {
  std::string file = LargeFirmware();
  const std::string padding = "\n; padding of the firmware image 0123456789abcdef";
  file.reserve((256u << 20) + padding.size());
  while (file.size() < (256u << 20)) file += padding;
  return file;
}

struct SignalCase {
  const char* name;
  int signal;
};

class SpoolerSignalTest : public SpoolerOutcomeTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SpoolerSignalTest, ASignalWhileTheJobIsWrittenCancelsItAndEndsTheProgram) {
  static const std::string firmware = HugeFirmware();
  ASSERT_NO_FATAL_FAILURE(Install({}, firmware));
  ProgramRun run = Isolated(installation->Prepare({}));
  std::string problem;
  const pid_t pid = StartProgram(run, problem);
  ASSERT_GT(pid, 0) << problem;

  // The job is in the queue and still being written ("job-incoming").
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  bool incoming = false;
  while (!incoming && std::chrono::steady_clock::now() < deadline) {
    const auto jobs = installation->Cups().UnfinishedJobs();
    incoming = jobs && !jobs->empty();
    if (!incoming) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, GetParam().signal);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(incoming) << "the job never reached CUPS";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal)
      << "the program did not end by its signal (status " << status << ")";
  const std::string log = installation->Log();
  const std::string name = GetParam().name;
  EXPECT_THAT(log, HasSubstr("Downloader - RawDataToPrinter: WritePrinter() failed"));
  EXPECT_THAT(log, HasSubstr(name + " arrived while the job was being written"));
  EXPECT_THAT(log, HasSubstr("Downloader - RawDataToPrinter: " + name + " received, the program ends"));
  EXPECT_THAT(log, Not(HasSubstr("could not be cancelled")));
  ExpectNothingQueued();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(installation->ReceivedJobs().empty()) << "a part of the firmware reached the printer";
}

const SignalCase kSignalCases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

INSTANTIATE_TEST_SUITE_P(Signals, SpoolerSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

}  // namespace
