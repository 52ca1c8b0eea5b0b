// The printers the spooler has for a driver, with their ports and addresses,
// and whether a printer exists on the local spooler.
#include "app/CDownloaderApp.h"
#include "discovery/RegistryKeys.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kMaxKeyNameChars = 255;
// One less than the table's slots, so installedDeviceCount, used as an index, can reach 9 and
// still be inside the table.
constexpr uint32_t kMaxListedDevices = 9;

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

uint32_t CDownloaderApp::GetInstalledPrinters(const std::string& driverName) {
  const std::string printersKey(kSpoolerPrintersKey);
  // Why the spooler's printers cannot be listed (the spooler not running,
  // or refusing the request) is the registry layer's to say.
  const auto unreadable = [&] {
    log_->Write("Downloader- GetInstalledPrinters - the spooler's printers cannot be read: [%s]",
                platform_.registry->LastProblem());
    return installedDeviceCount;
  };
  if (platform_.registry->OpenKey(printersKey) != platform::RegStatus::Ok) return unreadable();
  std::vector<std::string> printers;
  if (platform_.registry->EnumSubkeys(printersKey, printers) != platform::RegStatus::Ok) return unreadable();
  if (printers.empty()) return installedDeviceCount;
  for (const std::string& name : printers) {
    if (platform::Utf16Length(name) > kMaxKeyNameChars) continue;
    const std::string printerKey = printersKey + "\\" + name;
    std::string driver;
    if (!QueryRegistryString(printerKey, "Printer Driver", driver) || driver != driverName) continue;
    InstalledDevice& entry = installedDevices[installedDeviceCount];
    QueryRegistryString(printerKey, "Name", entry.friendlyName);
    std::string port;
    if (!QueryRegistryString(printerKey, "Port", port)) continue;
    entry.port = port;
    std::string scratch;
    GetInstalledPrinter(scratch, port, installedDeviceCount);
    log_->Write("Downloader- GetInstalledPrinters found: InstanceID[%s], FriendlyName[%s] Port[%s], IPAddress[%s], "
                "MAC[%s], Hostname[%s].",
                entry.instanceID, entry.friendlyName, entry.port, entry.ipAddress, entry.mac, entry.hostname);
    if (installedDeviceCount < kMaxListedDevices) {
      ++installedDeviceCount;
    } else {
      log_->Write("Downloader- GetInstalledPrinter - Error: Maximum number of devices exceeded.");
    }
  }
  return installedDeviceCount;
}

// Completes the slot from the port's name alone or from the port monitors' keys. An index outside
// the table throws, and scratch only carries the last registry path tried.
void CDownloaderApp::GetInstalledPrinter(std::string& scratch, const std::string& portName, uint32_t index) {
  InstalledDevice& entry = installedDevices.at(index);
  if (StartsWith(portName, "USB")) {
    entry.ipAddress = portName;
    entry.mac = "USB";
    return;
  }
  if (StartsWith(portName, "FILE")) {
    entry.ipAddress = portName;
    entry.mac = "FILE";
    return;
  }
  // The port name is appended without a separator, so the key constant has to end with one.
  scratch = std::string(kMakerPortMonitorPortsKey) + portName;
  log_->Write("Downloader- GetInstalledPrinter - Corvane Standard TCP/IP. Registry %s", scratch);
  // An IPAddress value under this key settles the port; without one the standard port monitor's
  // key is tried below.
  if (QueryRegistryString(scratch, "IPAddress", entry.ipAddress)) {
    // With no usable IPv4 address the IPv6 one is taken, in the brackets that a URL requires
    // around it.
    if (entry.ipAddress == "0.0.0.0" || entry.ipAddress.empty()) {
      QueryRegistryString(scratch, "IPV6AddressEx", entry.ipAddress);
      if (!entry.ipAddress.empty() && entry.ipAddress[0] != '[') entry.ipAddress = "[" + entry.ipAddress + "]";
    }
    QueryRegistryString(scratch, "HWAddress", entry.mac);
    if (entry.mac.empty()) {
      QueryRegistryString(scratch, "DeviceGUID", entry.mac);
      // Twelve characters is the length of a MAC address written as hex digits without separators;
      // a value of another length is dropped.
      if (entry.mac.size() != 12) entry.mac.clear();
    }
    QueryRegistryString(scratch, "HostName", entry.hostname);
    return;
  }
  scratch = std::string(kStandardPortMonitorPortsKey) + portName;
  log_->Write("Downloader- GetInstalledPrinter - Standard TCP/IP. Registry: %s", scratch);
  QueryRegistryString(scratch, "IPAddress", entry.ipAddress);
  QueryRegistryString(scratch, "HostName", entry.hostname);
  QueryRegistryString(scratch, "HWAddress", entry.mac);
  log_->Write("Downloader- GetInstalledPrinter - Failed to get printer's MAC address. Discovery likely to fail.");
}

bool CDownloaderApp::EnumeratePrinters(const std::string& printerName) {
  std::vector<std::string> names;
  if (!platform_.spooler->EnumeratePrinters(names)) {
    log_->Write("Downloader - EnumeratePrinters - could not enumerate printers, no action will be taken");
    log_->Write("Downloader - EnumeratePrinters - spooler says %d (%s)", platform_.spooler->LastErrorCode(),
                platform_.spooler->LastErrorText());
    return false;
  }
  for (const std::string& name : names) {
    // CUPS matches names without regard to case; the printer's name must be exact.
    if (name == printerName) {
      log_->Write("Downloader - EnumeratePrinters - Found local print server, continuing");
      return true;
    }
  }
  log_->Write("Downloader - EnumeratePrinters - Printer not found, or Non-local print server, no action will be "
              "taken");
  return false;
}
