// The built program against printers that misbehave and a system that fails
// under it, one row each: what the program logs, whether the printer got the
// whole firmware file or nothing, that no job stays behind in CUPS, and that
// the run ends by itself within the channel's own time limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Installation.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

std::string Manifest(const std::string& firmwareFile = "firmware/fw.rfu") {
  return R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware">
    <NotReadyStates><NotReadyState>processing</NotReadyState></NotReadyStates>
    <DownloadFile ready="true" version="20260101" busytime="0.05" models="Corvane Brivora 500 series">)" +
         firmwareFile + R"(</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";
}

std::string Firmware() { return ReadFileBytes(std::string(TEST_DATA_DIR) + "/printer/firmware-20260101.rfu"); }

// The firmware file padded to three MiB after its datecode line: still the
// same firmware to the printer, and longer than a raw port that gives up
// after the first MiB takes.
std::string LargeFirmware() {
  std::string file = Firmware();
  while (file.size() < (3u << 20)) file += "\n; padding of the firmware image 0123456789abcdef";
  return file;
}

enum class Job { kNone, kWhole };

struct Row {
  const char* name;
  std::vector<std::string> simArguments;
  std::vector<std::string> logLines;  // each must be in the log
  Job job;
  seconds longest;  // the run must end by itself before this
  std::string firmware = Firmware();
};

class HostilePrinterTest : public ::testing::Test {
 protected:
  void Install(const std::vector<std::string>& simArguments, const std::string& firmware) {
    installation.reset();
    InstallationOptions options;
    options.simArguments = simArguments;
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddFile("firmware/fw.rfu", firmware);
    installation->AddFile("manifest.xml", Manifest());
  }

  // Runs the program; the result, and how long it took.
  std::pair<ProgramResult, std::chrono::steady_clock::duration> Run(ProgramRun run) {
    const auto start = std::chrono::steady_clock::now();
    ProgramResult result = RunProgram(run);
    return {std::move(result), std::chrono::steady_clock::now() - start};
  }

  void ExpectJob(Job job, const std::string& firmware) {
    if (job == Job::kWhole) {
      ASSERT_TRUE(installation->WaitForJobs(1));
      EXPECT_EQ(installation->ReceivedJobs().size(), 1u);
      EXPECT_TRUE(installation->ReceivedJobs().front() == firmware) << "the printer got other bytes than the file's";
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(installation->ReceivedJobs().empty());
    }
  }

  void ExpectNoJobLeftInCups() {
    EXPECT_TRUE(installation->Cups().WaitUntilIdle(std::chrono::steady_clock::now() + seconds(30)))
        << "a job is still held in CUPS";
  }

  std::unique_ptr<Installation> installation;
};

TEST_F(HostilePrinterTest, MisbehavingPrinters) {
  const Row rows[] = {
      {"a body that never ends", {"--fault", "endless"},
       {"DeviceInfo: SendHttpViaNetwork response larger than 8388608 bytes, refused"}, Job::kNone, seconds(60)},
      {"a body that drips a byte a second", {"--fault", "drip"},
       {"DeviceInfo: SendHttpViaNetwork InternetQueryDataAvailable failed", "DeviceInfo: GetLastError 28 ("},
       Job::kNone, seconds(100)},
      {"headers of 100 KiB", {"--fault", "huge-headers"},
       {"DeviceInfo: SendHttpViaNetwork:HttpSendRequest failed", "(response header line too long"},
       Job::kNone, seconds(60)},
      {"a document nested 200,000 deep", {"--fault", "deep"},
       {"Downloader- ReadXMLFile - ProductConfigDyn.xml refused: Excessive depth in document"}, Job::kNone,
       seconds(60)},
      {"percent signs in the documents", {"--fault", "percent"},
       {"100[percent]"}, Job::kNone, seconds(60)},
      {"zero bytes in the documents", {"--fault", "nul"}, {"Downloader- ReadXMLFile - ProductConfigDyn.xml refused: "},
       Job::kNone, seconds(60)},
      {"the connection dropped in the middle of a response", {"--fault", "cut"},
       {"DeviceInfo: SendHttpViaNetwork InternetQueryDataAvailable failed", "bytes remaining to read"}, Job::kNone,
       seconds(60)},
      {"a printer that takes the connection and never answers", {"--fault", "silent"},
       {"DeviceInfo: SendHttpViaNetwork:HttpSendRequest failed", "DeviceInfo: GetLastError 28 ("}, Job::kNone,
       seconds(60)},
      {"a raw port that closes after the first MiB", {"--fault", "raw-close"},
       {"Downloader - RawDataToPrinter: the printer did not take the job [job aborted",
        "AutoFwDl-start - SendPrintJob failed"},
       Job::kNone, seconds(90), LargeFirmware()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Install(row.simArguments, row.firmware);
    ProgramRun run = installation->Prepare({});
    run.deadline = row.longest + seconds(30);
    const auto [result, took] = Run(run);
    EXPECT_TRUE(result.exited) << "killed at the deadline";
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_LT(took, row.longest);
    const std::string log = installation->Log();
    for (const std::string& line : row.logLines) EXPECT_THAT(log, HasSubstr(line));
    ExpectJob(row.job, row.firmware);
    ExpectNoJobLeftInCups();
  }
}

TEST_F(HostilePrinterTest, CupsStoppedBetweenTheStatusReadAndTheJob) {
  Install({"--set", "status=processing,ready"}, Firmware());
  // The printer is busy at the first reading: the job waits a tick, and
  // CUPS goes away as soon as the program has read that.
  std::thread stopper([this] {
    const auto deadline = std::chrono::steady_clock::now() + seconds(60);
    while (installation->Log().find("AutoFwDlEvaluateProductStatus device NOT ready") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    installation->Cups().StopScheduler();
  });
  const ProgramResult result = installation->Run({});
  stopper.join();
  EXPECT_TRUE(result.exited);
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding"));
  EXPECT_THAT(log, HasSubstr("Downloader - RawDataToPrinter: OpenPrinter() failed"));
  ExpectJob(Job::kNone, "");
}

// A file system of one page over the log's folder: the log fills it at once.
class FullTemporaryFolder {
 public:
  explicit FullTemporaryFolder(const fs::path& folder) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k") == 0;
  }
  ~FullTemporaryFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST_F(HostilePrinterTest, AFullTemporaryFolderLosesTheLogButNotTheUpdate) {
  Install({}, Firmware());
  const fs::path tmp = installation->Folder() / "full-tmp";
  fs::create_directories(tmp);
  const FullTemporaryFolder full(tmp);
  if (!full.Mounted()) GTEST_SKIP() << "no right to mount a small file system here";
  const ProgramResult result = RunProgram(installation->Prepare({}, {{"TMPDIR", tmp.string()}}));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitStatus, 0);
  ExpectJob(Job::kWhole, Firmware());
  EXPECT_LE(fs::file_size(tmp / "downloader.log"), 4096u);
}

TEST_F(HostilePrinterTest, AManifestOnAPathWithNonAsciiBytes) {
  Install({}, Firmware());
  // Valid UTF-8 and a byte that is no UTF-8 at all, as a file system allows.
  const fs::path folder = installation->Folder() / "Mise \xc3\xa0 jour \xff";
  fs::create_directories(folder);
  {
    std::ofstream(folder / "manifest.xml", std::ios::binary) << Manifest();
  }
  const ProgramResult result = installation->Run({"-manifest", (folder / "manifest.xml").string()});
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(installation->Log(), HasSubstr("successfully loaded"));
  ExpectJob(Job::kWhole, Firmware());
}

}  // namespace
