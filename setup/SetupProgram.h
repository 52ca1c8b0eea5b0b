#pragma once
// downloader-setup: does on Linux what the printer software's installer does
// on Windows. It lists the local CUPS queues and what answers at their
// addresses, records the chosen printer in the registry store for the
// program, removes that record, and makes a queue for a printer that has
// none that suits.
#include <cstdio>
#include <string>
#include <vector>

#include "setup/SetupCommandLine.h"

class CDownloaderApp;

namespace platform {
class PrintQueues;
}

namespace setup {

class MakerManifest;
class PrinterSurvey;
struct PrinterAddress;
struct SurveyedPrinter;

class SetupProgram {
 public:
  struct Services {
    platform::PrintQueues* queues = nullptr;
    CDownloaderApp* app = nullptr;  // its log open: the printer's channel and documents
    std::string storePath;
    std::string programFolder;      // where the default manifest lies
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool onTerminal = false;        // standard input and output are a terminal
  };

  explicit SetupProgram(Services services) : services_(std::move(services)) {}

  // Runs the command line (without the program's name); the exit status.
  int Run(const std::vector<std::string>& arguments);

 private:
  int List(PrinterSurvey& survey, bool numbered);
  int Choose(PrinterSurvey& survey);
  int Record(const SurveyedPrinter& printer);
  int RecordQueue(PrinterSurvey& survey);
  int Remove();
  int Add(PrinterSurvey& survey, const MakerManifest& manifest, const PrinterAddress& address);
  // One line "downloader-setup: ..." on standard error; returns the code.
  int Fail(int code, const std::string& text);
  void Say(const std::string& text);

  Services services_;
  SetupCommandLine line_;
  std::string hardwareAddress_;  // --mac, in the stored form
};

}  // namespace setup
