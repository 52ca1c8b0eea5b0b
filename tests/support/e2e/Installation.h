#pragma once
// An installation of the program for end-to-end tests: the built program
// copied into a folder of its own (files named by a manifest lie beside it),
// a registry store, a private CUPS with a queue for the printer, and the
// printer simulator on a loopback address (web server on 8080, raw port 9100,
// the USB stand-in on 9101).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/printer-sim/PrinterSimProcess.h"
#include "tests/support/cups/PrivateCups.h"
#include "RunProgram.h"

struct InstallationOptions {
  std::string simState = "ready.state";  // a file of tests/data/printer, or a full path
  // The simulator to start: the build's, or another copy (an installed one).
  std::filesystem::path simExecutable = test_support::PrinterSimProcess::DefaultExecutable();
  std::string simAddress = "127.0.0.2";
  std::vector<std::string> simArguments;  // more arguments for the simulator
  std::string queue = "Brivora";
  // The make and model of the queue's driver, the driver name of the test
  // manifests; empty: a queue without a driver ("Local Raw Printer").
  std::string queueDriver = "Corvane Brivora 500 PCL";
  bool startSimulator = true;
};

using test_support::PrinterSimProcess;
using test_support::PrivateCups;

class Installation {
 public:
  explicit Installation(InstallationOptions options = {});
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // Empty when everything is up; else what is not.
  std::string Problem() const;

  // The registry store: the program's key with these REG_SZ values.
  void WriteProgramKey(const std::map<std::string, std::string>& values, const std::string& extraLines = "");
  // The program's key for a network printer at the simulator's address.
  void WriteNetworkPrinter(const std::string& ipAddress = "", const std::string& hostName = "");
  // A file beside the program.
  void AddFile(const std::string& name, const std::string& bytes);
  void AddDataFile(const std::string& name, const std::string& dataFile);
  // A copy of a file of the build (a program, a library) beside the program.
  void AddBuiltFile(const std::string& builtFile, const std::string& name);

  ProgramResult Run(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment = {});
  // The same on a pseudo-terminal, typing the replies; all output in `output`.
  ProgramResult RunOnTerminal(const std::vector<std::string>& arguments, std::vector<TerminalReply> replies);
  // The program's log as UTF-8 text.
  std::string Log() const;
  // How Run starts the program, for a test that drives it itself.
  ProgramRun Prepare(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {}) const;

  PrinterSimProcess& Simulator() { return *sim_; }
  PrivateCups& Cups() { return cups_; }
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  const std::filesystem::path& Folder() const { return folder_; }
  // The jobs the printer received, each byte for byte, in order.
  std::vector<std::string> ReceivedJobs() const;
  // Waits until the printer received n jobs.
  bool WaitForJobs(int count, std::chrono::milliseconds deadline = std::chrono::seconds(30));

 private:
  InstallationOptions options_;
  std::filesystem::path folder_;
  std::filesystem::path programFolder_;
  std::filesystem::path tmp_;
  std::filesystem::path registry_;
  PrivateCups cups_;
  std::unique_ptr<PrinterSimProcess> sim_;
  std::string problem_;
};
