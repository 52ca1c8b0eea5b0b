/*
 * Measures the peak resident memory of one delivery by running it in a fresh process, since a
 * process's high-water mark does not fall when memory is freed. The parent starts this same
 * executable with the child flag, and the child runs the requested operation and prints one line
 * with both marks and the outcome. The parent parses that line into a PeakReport. The two sides
 * share nothing but the arguments, that line and the exit status.
 */
#include "bench/PeakMemory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/BenchApp.h"
#include "delivery/RFUPackager.h"
#include "tests/support/process/RunProgram.h"

namespace {

constexpr const char* kDocument = "Corvane Printer Update";
constexpr auto kChildDeadline = std::chrono::minutes(10);

// The resident-memory high-water mark of this process, from /proc.
uint64_t HighWaterMarkBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value follows the six characters of the label and is in KiB, so 2048 gives 2097152
    // bytes. Without such a line the result is 0.
    if (!line.starts_with("VmHWM:")) continue;
    std::istringstream fields(line.substr(6));
    uint64_t kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return 0;
}

bool PackageAndDeliver(CDownloaderApp& app, const std::string& queue, const std::string& localization,
                       const std::string& firmware) {
  // The bundle lives until the send returns, so its memory counts towards the peak together with
  // whatever sending needs. A failed package sends nothing.
  ByteStream bundle;
  RFUPackager packager(&app);
  return packager.package(bundle, localization, firmware) &&
         app.RawDataToPrinter(queue, bundle.data(), static_cast<uint32_t>(bundle.size()), kDocument);
}

bool SingleFileDeliver(CDownloaderApp& app, const std::string& queue, const std::string& file) {
  ByteStream stream;
  RFUPackager packager(&app);
  return packager.addFile(stream, file) &&
         app.RawDataToPrinter(queue, stream.data(), static_cast<uint32_t>(stream.size()), kDocument);
}

}  // namespace

int RunPeakChild(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) {
    std::fputs("peak child: operation FOLDER QUEUE ... expected\n", stderr);
    return 2;
  }
  const std::string& operation = arguments[0];
  BenchApp bench(arguments[1]);
  CDownloaderApp& app = bench.App();
  const std::string& queue = arguments[2];
  // Read after the app is built, so that its set-up counts in the start value and not as growth.
  const uint64_t start = HighWaterMarkBytes();
  bool ok = false;
  if (operation == "package-deliver" && arguments.size() == 5) {
    ok = PackageAndDeliver(app, queue, arguments[3], arguments[4]);
  } else if (operation == "send" && arguments.size() == 4) {
    ok = app.SendPrintJob(queue, arguments[3], IO_NETWORK, kDocument);
  } else if (operation == "single-file" && arguments.size() == 4) {
    ok = SingleFileDeliver(app, queue, arguments[3]);
  } else {
    std::fprintf(stderr, "peak child: unknown operation %s\n", operation.c_str());
    return 2;
  }
  // The parent's sscanf expects exactly this format at the start of standard output; change both
  // together.
  std::printf("start=%llu peak=%llu ok=%d\n", static_cast<unsigned long long>(start),
              static_cast<unsigned long long>(HighWaterMarkBytes()), ok ? 1 : 0);
  return ok ? 0 : 1;
}

PeakReport MeasurePeakInChild(const std::vector<std::string>& arguments) {
  PeakReport report;
  std::error_code error;
  ProgramRun run;
  // Resolved here to a real path, because the link names whichever process reads it.
  run.program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) {
    report.error = "cannot find this program: " + error.message();
    return report;
  }
  run.arguments = {kPeakChildFlag};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.deadline = kChildDeadline;
  const ProgramResult result = RunProgram(run);
  unsigned long long start = 0;
  unsigned long long peak = 0;
  int ok = 0;
  // A child that stops at a usage error prints nothing on standard output, so fewer than three
  // fields are read.
  if (std::sscanf(result.output.c_str(), "start=%llu peak=%llu ok=%d", &start, &peak, &ok) != 3) {
    report.error = "the child reported nothing (exit " + std::to_string(result.exitStatus) + "): " + result.errors;
    return report;
  }
  report.startBytes = start;
  report.peakBytes = peak;
  report.ok = ok == 1 && result.exited && result.exitStatus == 0;
  if (!report.ok) report.error = "the child's delivery failed: " + result.errors;
  return report;
}
