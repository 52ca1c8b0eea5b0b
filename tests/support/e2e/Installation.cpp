#include "Installation.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/ui/DesktopFrontEnd.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDesktopModule = platform::kDesktopModuleFile;

}  // namespace

Installation::Installation(InstallationOptions options) : options_(std::move(options)) {
  static int counter = 0;
  folder_ = fs::temp_directory_path() / ("e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(folder_);
  programFolder_ = folder_ / "program";
  tmp_ = folder_ / "tmp";
  registry_ = folder_ / "registry.reg";
  fs::create_directories(programFolder_);
  fs::create_directories(tmp_);
  fs::copy_file(fs::path(BUILD_BIN_DIR) / "downloader", programFolder_ / "downloader");
  // Its run path is its own folder: the library it links goes with it.
  fs::copy_file(fs::path(BUILD_BIN_DIR) / "libraredavurir01.so", programFolder_ / "libraredavurir01.so");
  // The desktop windows, where the build has them.
  std::error_code noModule;
  fs::copy_file(fs::path(BUILD_BIN_DIR) / kDesktopModule, programFolder_ / kDesktopModule, noModule);
  WriteProgramKey({});
  if (!cups_.Ok()) {
    problem_ = "private CUPS: " + cups_.Error();
    return;
  }
  if (!cups_.AddRawQueue(options_.queue, "socket://" + options_.simAddress + ":9100/?contimeout=3",
                         options_.queueDriver)) {
    problem_ = "cannot add the raw queue";
    return;
  }
  if (options_.startSimulator) {
    const fs::path state = fs::path(TEST_DATA_DIR) / "printer" / options_.simState;  // a full path stays
    std::vector<std::string> arguments{"--state", state.string(),
                                       "--address", options_.simAddress, "--http-port", "8080", "--raw-port",
                                       "9100", "--usb-port", "9101", "--program-seconds", "1", "--restart-seconds",
                                       "1"};
    arguments.insert(arguments.end(), options_.simArguments.begin(), options_.simArguments.end());
    sim_ = std::make_unique<PrinterSimProcess>(arguments, std::chrono::seconds(10), options_.simExecutable);
    if (!sim_->Ready()) problem_ = "printer simulator: " + sim_->Error();
  }
}

Installation::~Installation() {
  // The simulator is released before the folder goes; cups_ is destroyed after this body and
  // cleans up its own folder.
  sim_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string Installation::Problem() const { return problem_; }

// Replaces the whole store, so values from an earlier call are gone. Names and values are written
// as they are, so a backslash or quote must arrive already escaped. The extra lines follow a blank
// line and may open another key.
void Installation::WriteProgramKey(const std::map<std::string, std::string>& values, const std::string& extraLines) {
  std::ofstream out(registry_, std::ios::binary | std::ios::trunc);
  out << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n";
  for (const auto& [name, value] : values) out << "\"" << name << "\"=\"" << value << "\"\r\n";
  out << "\r\n" << extraLines;
}

void Installation::WriteNetworkPrinter(const std::string& ipAddress, const std::string& hostName) {
  WriteProgramKey({{"Port", "IP_" + options_.simAddress},
                   {"PrinterName", options_.queue},
                   {"ConnectionType", "network"},
                   {"IPAddress", ipAddress.empty() ? options_.simAddress : ipAddress},
                   {"Hostname", hostName},
                   {"MACAddress", "0012A9B3C4D5"}});
}

void Installation::AddFile(const std::string& name, const std::string& bytes) {
  // The name may contain subfolders, which an ofstream would not create itself.
  fs::create_directories((programFolder_ / name).parent_path());
  std::ofstream(programFolder_ / name, std::ios::binary) << bytes;
}

void Installation::AddDataFile(const std::string& name, const std::string& dataFile) {
  AddFile(name, ReadFileBytes(std::string(TEST_DATA_DIR) + "/" + dataFile));
}

ProgramResult Installation::Run(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) {
  return RunProgram(Prepare(arguments, environment));
}

ProgramResult Installation::RunOnTerminal(const std::vector<std::string>& arguments,
                                          std::vector<TerminalReply> replies) {
  ProgramRun run = Prepare(arguments, {});
  run.onTerminal = true;
  run.replies = std::move(replies);
  return RunProgram(run);
}

ProgramRun Installation::Prepare(const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& environment) const {
  ProgramRun run;
  run.program = (programFolder_ / "downloader").string();
  run.arguments = arguments;
  run.workingDirectory = programFolder_.string();
  run.environment = {{"TMPDIR", tmp_.string()},
                     {"CORVANE_REGISTRY_FILE", registry_.string()},
                     {"CUPS_SERVER", cups_.Socket()},
                     {"DOWNLOADER_UI", "console"},
                     {"SDI_DISCOVERY_TIMEOUT_MS", "300"}};
  // Assignment lets the caller's values win: passing SDI_DISCOVERY_TIMEOUT_MS as 1000 replaces the
  // 300 above.
  for (const auto& [name, value] : environment) run.environment[name] = value;
  run.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "DOWNLOADER_DEBUG_OUTPUT", "http_proxy", "HTTP_PROXY"};
  run.deadline = std::chrono::seconds(120);
  return run;
}

// Replaces a file of the same name, even the program itself. Unlike AddFile(), it creates no
// subfolders, so the target's folder must exist.
void Installation::AddBuiltFile(const std::string& builtFile, const std::string& name) {
  fs::copy_file(fs::path(BUILD_BIN_DIR) / builtFile, programFolder_ / name, fs::copy_options::overwrite_existing);
}

// The log is looked up in tmp_ because Prepare() sets TMPDIR to that folder.
std::string Installation::Log() const { return ReadUtf16LeFile((tmp_ / "downloader.log").string()); }

std::vector<std::string> Installation::ReceivedJobs() const {
  std::vector<std::string> jobs;
  if (!sim_) return jobs;
  // Counts up from job-0001.bin and stops at the first missing number: with files 1, 2 and 4, only
  // two jobs are returned.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "job-%04d.bin", n);
    const fs::path path = sim_->SpoolDir() / name;
    if (!fs::exists(path)) break;
    jobs.push_back(ReadFileBytes(path.string()));
  }
  return jobs;
}

// Without a simulator this returns false at once instead of waiting for the deadline.
bool Installation::WaitForJobs(int count, std::chrono::milliseconds deadline) {
  return sim_ && sim_->WaitForJob(count, deadline).has_value();
}
