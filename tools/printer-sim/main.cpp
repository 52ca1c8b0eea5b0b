// printer-sim: the project's stand-in for a printer. See README.md.
#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/printer-sim/DeviceRequestHandler.h"
#include "tools/printer-sim/DeviceServices.h"
#include "tools/printer-sim/EventLog.h"
#include "tools/printer-sim/JobReceiver.h"
#include "tools/printer-sim/JobSpool.h"
#include "tools/printer-sim/KeyValueText.h"
#include "tools/printer-sim/Printer.h"
#include "tools/printer-sim/PrinterDocuments.h"
#include "tools/printer-sim/PrinterLifecycle.h"
#include "tools/printer-sim/SimOptions.h"
#include "tools/printer-sim/SocketIo.h"
#include "tools/printer-sim/TcpListener.h"
#include "tools/printer-sim/WebServer.h"

namespace printer_sim {
namespace {

// Status 2 marks faults in what the user supplied: the options, the state file or a --set.
// kStartError marks failures to write documents or to open the spool and ports, and exceptions
// caught in main.
constexpr int kUsageError = 2;
constexpr int kStartError = 1;

// Hands the code back so that a caller can print and leave in one return statement. The length is
// passed to printf because a string_view need not end in a null character.
int Fail(int code, std::string_view message) {
  std::fprintf(stderr, "printer-sim: %.*s\n", static_cast<int>(message.size()), message.data());
  return code;
}

// Writes the four documents of the state into folder, as files.
int WriteDocuments(const PrinterState& state, const std::filesystem::path& folder) {
  std::error_code status;
  std::filesystem::create_directories(folder, status);
  for (DeviceDocument document : kAllDocuments) {
    const std::filesystem::path file = folder / DocumentFileName(document);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << RenderDocument(document, state, state.status.front(), StyleOf(state.faults));
    out.flush();
    if (!out) {
      return Fail(kStartError, fmt::format("cannot write {}", file.string()));
    }
  }
  return 0;
}

// Signals are taken by sigwait on the main thread only: every thread
// started later inherits the blocked mask.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaddset(&signals, signal);
  }
  // Left unblocked, SIGTERM would by default end the process at once, without the shutdown steps
  // at the end of Run.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, writing to a connection the peer has closed fails with an error instead
  // of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  return signals;
}

// Lays the --set settings and then the faults from the options over the loaded state. After that
// it either writes the documents and returns, or opens everything, prints the ready line and waits
// for a stop signal.
int Run(const SimOptions& options) {
  std::string error;
  auto state = LoadStateFile(options.stateFile, error);
  if (!state) {
    return Fail(kUsageError, error);
  }
  for (const KeyValueLine& setting : options.settings) {
    // An empty string means the setting was accepted; the first rejected one ends the run before
    // anything is opened or written.
    if (const std::string settingError = ApplyStateSetting(*state, setting.key, setting.value); !settingError.empty()) {
      return Fail(kUsageError, fmt::format("--set {}: {}", setting.key, settingError));
    }
  }
  state->faults.Merge(options.faults);
  if (options.writeDocumentsTo) {
    return WriteDocuments(*state, *options.writeDocumentsTo);
  }

  // Has to stay ahead of the first thread started below.
  const sigset_t stopSignals = BlockStopSignals();
  const auto spool = JobSpool::Open(options.spoolDir, error);
  if (!spool) {
    return Fail(kStartError, error);
  }
  // The objects from here on are built from ones declared above them. They are destroyed in
  // reverse order, so users go before what they use; keep the declarations in this order.
  Printer printer(*state, options.persist ? std::optional(options.stateFile) : std::nullopt);
  PrinterLifecycle lifecycle(printer, {options.programTime, options.restartTime});
  JobReceiver receiver(*spool, printer, lifecycle, options.serviceModeValue);
  DeviceRequestHandler handler(printer, lifecycle);
  DeviceServices services(options.address, handler, receiver);
  if (!services.Open(options.httpPort, options.usbPort, error)) {
    return Fail(kStartError, error);
  }
  const auto raw = TcpListener::Open(options.address, options.rawPort, error);
  if (!raw) {
    return Fail(kStartError, error);
  }
  // The callback holds a reference to receiver, which must therefore outlive the listener.
  raw->Start([&receiver](int connection, const StopSignal& stop) { receiver.Receive(connection, {}, stop, "raw"); },
             TcpListener::Mode::kOneAtATime);
  std::unique_ptr<WebServer> control;
  if (options.controlPort) {
    control = WebServer::Start(options.address, *options.controlPort, handler, WebServer::Pages::kSimulatorOnly,
                               "control", error);
    if (!control) {
      return Fail(kStartError, error);
    }
  }
  // Comes after the last port is open, so a failure to bind returns before the lifecycle has
  // started.
  lifecycle.Start(services);

  // Ports are read back from the open services rather than from the options: with control port 0
  // the web server binds any free port, and Port() tells which.
  std::string ready = fmt::format("printer-sim ready http={} raw={} usb={}",
                                  FormatEndpoint(options.address, services.HttpPort()),
                                  FormatEndpoint(options.address, raw->Port()),
                                  FormatEndpoint(options.address, services.UsbPort()));
  if (control) {
    ready += fmt::format(" control={}", FormatEndpoint(options.address, control->Port()));
  }
  WriteOutputLine(ready + fmt::format(" spool={}", spool->Folder().string()));

  int signal = 0;
  // A stop signal that arrived during startup is still pending because of the mask, so this call
  // then returns at once.
  sigwait(&stopSignals, &signal);
  LogEvent("stopping on signal {}", signal);
  // The lifecycle was started with the services, so it is shut down before they are taken down.
  lifecycle.Shutdown();
  raw->Stop();
  control.reset();
  services.SetUp(false);
  LogEvent("stopped");
  return 0;
}

}  // namespace
}  // namespace printer_sim

int main(int argc, char** argv) {
  try {
    std::string error;
    const auto options = printer_sim::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
      // Misuse prints the usage to stderr, whereas a request for help prints it to stdout and
      // succeeds.
      std::fputs(printer_sim::SimUsage(), stderr);
      return printer_sim::Fail(printer_sim::kUsageError, error);
    }
    if (options->help) {
      std::fputs(printer_sim::SimUsage(), stdout);
      return 0;
    }
    return printer_sim::Run(*options);
  } catch (const std::exception& failure) {
    return printer_sim::Fail(printer_sim::kStartError, failure.what());
  }
}
