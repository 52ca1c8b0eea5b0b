#include "tools/printer-sim/SimOptions.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "tools/printer-sim/SocketIo.h"

namespace printer_sim {
namespace {

// The whole text must be a decimal number from 0 to 65535. "9100" gives 9100; "9100x" fails
// because parsing stops before the end, and "70000" fails the range check.
std::optional<int> ParsePort(const std::string& text) {
  int port = -1;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (status != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

// Fractions are allowed and rounded to the nearest millisecond: "0.25" gives 250 ms. The limit of
// 86400 seconds is 86,400,000 ms, which still fits the int that poll takes as its timeout.
std::optional<std::chrono::milliseconds> ParseSeconds(const std::string& text) {
  double seconds = -1;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Written as !(seconds >= 0) so that "nan", which from_chars accepts and which compares false
  // with everything, is refused too.
  if (status != std::errc{} || end != text.data() + text.size() || !(seconds >= 0) || seconds > 86400) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace

const char* SimUsage() {
  return "usage: printer-sim --state FILE [--address ADDR] [--http-port 8080] [--raw-port 9100]\n"
         "                   [--usb-port 9101] [--control-port PORT] [--spool-dir DIR]\n"
         "                   [--program-seconds 5] [--restart-seconds 3]\n"
         "                   [--service-mode-value KRYNDOLAX] [--fault NAME]... [--set KEY=VALUE]...\n"
         "                   [--persist] [--write-documents DIR]\n"
         "faults: 404, slow, endless, long-headers, percent, drop, refuse, refuse-put, put-400, child-namespaces,\n"
         "        control-characters, latin1, percent-namespace, ... (README)\n"
         "port 0 lets the system choose; the ready line shows the ports in use\n";
}

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& arguments, std::string& error) {
  SimOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      // Parsing goes on after the help flag, so a later bad option still fails, but the state file
      // is no longer required.
      options.help = true;
      continue;
    }
    if (option == "--persist") {
      options.persist = true;
      continue;
    }
    // The options without a value have been handled above, so whatever comes last here lacks one.
    // The leading dashes only choose the wording of the error.
    if (i + 1 >= arguments.size()) {
      error = fmt::format("{}: {}", option, option.starts_with("--") ? "needs a value" : "unknown argument");
      return std::nullopt;
    }
    // Takes the next argument whatever it looks like, even when it starts with dashes, and steps
    // over it.
    const std::string& value = arguments[++i];
    std::optional<int> port;
    std::optional<std::chrono::milliseconds> duration;
    bool valid = true;
    if (option == "--state") {
      options.stateFile = value;
    } else if (option == "--address") {
      options.address = value;
      valid = IsNumericAddress(value);
    } else if (option == "--http-port" || option == "--raw-port" || option == "--usb-port" ||
               option == "--control-port") {
      valid = (port = ParsePort(value)).has_value();
      // For the control port this refers to usbPort but is not written through; that case stores
      // into controlPort below.
      int& target = option == "--http-port" ? options.httpPort : option == "--raw-port" ? options.rawPort
                                                                                          : options.usbPort;
      if (option == "--control-port") {
        options.controlPort = port;
      } else if (port) {
        target = *port;
      }
    } else if (option == "--spool-dir") {
      options.spoolDir = value;
    } else if (option == "--program-seconds" || option == "--restart-seconds") {
      valid = (duration = ParseSeconds(value)).has_value();
      (option == "--program-seconds" ? options.programTime : options.restartTime) =
          duration.value_or(std::chrono::milliseconds(0));
    } else if (option == "--service-mode-value") {
      options.serviceModeValue = value;
    } else if (option == "--fault") {
      const auto fault = FaultFromName(value);
      valid = fault.has_value();
      if (fault) {
        options.faults.Add(*fault);
      }
    } else if (option == "--set") {
      std::string settingError;
      const auto lines = ParseKeyValueText(value, settingError);
      // Exactly one setting per option: a newline is refused even at the end of the value.
      valid = lines && lines->size() == 1 && value.find('\n') == std::string::npos;
      if (valid) {
        options.settings.push_back(lines->front());
      }
    } else if (option == "--write-documents") {
      options.writeDocumentsTo = value;
    } else {
      error = fmt::format("unknown option {}", option);
      return std::nullopt;
    }
    if (!valid) {
      error = fmt::format("{}: bad value \"{}\"", option, value);
      return std::nullopt;
    }
  }
  if (!options.help && options.stateFile.empty()) {
    error = "--state FILE is required";
    return std::nullopt;
  }
  // With the state file "/tmp/office.state" the spool directory becomes "/tmp/office.spool".
  if (options.spoolDir.empty()) {
    options.spoolDir = std::filesystem::path(options.stateFile).replace_extension(".spool");
  }
  return options;
}

}  // namespace printer_sim
