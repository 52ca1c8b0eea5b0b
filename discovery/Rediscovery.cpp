// Finding a network printer again when its address no longer answers: by
// host name, then by its hardware address through the discovery library.
#include <algorithm>
#include <vector>

#include "app/CDownloaderApp.h"
#include "platform/discovery/DiscoveryLibrary.h"
#include "platform/text/LocaleText.h"

namespace {

// Lower limit for the buffer, so that the second call still gets real memory when the first one
// reported a needed length of 0.
constexpr uint32_t kMinimumBuffer = 256;
// A length no address list needs; a larger answer is the library's fault.
constexpr uint32_t kMaximumBuffer = 64 * 1024;

// The zero-filled buffer for an answer of the needed length, with a zero byte
// to spare after it.
std::vector<char> AnswerBuffer(uint32_t needed) {
  // A needed length of 40 gives 257 bytes, and 100000 is cut to 65537. The extra byte is not
  // offered to the library, so it still ends the text when the answer fills the whole length.
  return std::vector<char>(std::clamp(needed, kMinimumBuffer, kMaximumBuffer) + 1, '\0');
}

// The length handed to the second call: the one the first call reported as
// needed, unless the buffer could not be made that large; the library then
// refuses the smaller buffer.
uint32_t AnswerLength(uint32_t needed, const std::vector<char>& buffer) {
  // For a needed length of 40 this passes 40 and not the 256 that are there; for 100000 it passes
  // 65536.
  return std::min(needed, static_cast<uint32_t>(buffer.size() - 1));
}

}  // namespace

// Asks the discovery library for the device with this hardware address and returns its IPv4
// address, or else its first IPv6 address in brackets. An empty result means that nothing was
// found or a call failed. Once SDI_startup has succeeded, each way out must pass SDI_shutdown, so
// a new early return needs that call too.
std::string CDownloaderApp::GetIPAddress(const std::string& macAddress) {
  log_->Write("Downloader- GetIPAddress Entry Mac address (%s).", macAddress);
  std::string address;
  const std::string mac = platform::Utf8ToLocaleBytes(macAddress);
  // Leaves before SDI_startup, so there is nothing to shut down.
  if (mac.empty()) return address;
  platform::DiscoveryLibrary& library = *platform_.discovery;

  int result = library.SDI_startup(1);
  if (result != 0) {
    log_->Write("Downloader- GetIPAddress SDI_startup failure. %d", result);
    return address;
  }
  result = library.SDI_discoverMAC(mac.c_str(), 0, 0, 0);
  if (result != 0) {
    log_->Write("Downloader- GetIPAddress SDI_discoverMAC failure. %d", result);
    library.SDI_shutdown(1);
    return address;
  }
  uint32_t devices = 0;
  result = library.SDI_getNumDiscoveredDevices(&devices);
  if (result != 0) {
    log_->Write("Downloader- GetIPAddress SDI_getNumDiscoveredDevices failure. %d", result);
    library.SDI_shutdown(1);
    return address;
  }
  log_->Write("Downloader- GetIPAddress Number of discovered devices (%d).", static_cast<int>(devices));

  if (devices > 0) {
    // Only the first device counts.
    uint32_t needed = 0;
    // The call without a buffer only asks for the needed length. Its result is not tested; needed
    // starts at 0 and the next call decides.
    library.SDI_getIPAddress(0, nullptr, 0, &needed);
    std::vector<char> buffer = AnswerBuffer(needed);
    uint32_t unused = 0;
    result = library.SDI_getIPAddress(0, buffer.data(), AnswerLength(needed, buffer), &unused);
    if (result == 0) address = platform::LocaleBytesToUtf8(buffer.data());
    log_->Write("Downloader- GetIPAddress IPv4 address. strNewIP (%s).", address);

    if (address == "0.0.0.0" || address.empty()) {
      log_->Write("Downloader- GetIPAddress attempt IPv6 address. strNewIP (%s).", address);
      uint32_t count = 0;
      needed = 0;
      library.SDI_getIPv6Addresses(0, nullptr, 0, &count, &needed);
      // A new zero-filled buffer drops the IPv4 answer, so none of its text can be taken for an
      // IPv6 address.
      buffer = AnswerBuffer(needed);
      count = 0;
      result = library.SDI_getIPv6Addresses(0, buffer.data(), AnswerLength(needed, buffer), &count, &needed);
      const std::string list = platform::LocaleBytesToUtf8(buffer.data());
      const std::size_t first = list.find_first_not_of(' ');
      if (first != std::string::npos) {
        const std::size_t end = list.find(' ', first);
        // The list is separated by spaces and only its first entry is used. For " fe80::1 fe80::2"
        // first is 1 and end is 8, which gives "[fe80::1]". The brackets are the form
        // PrinterConnection expects for IPv6.
        address = "[" + list.substr(first, end == std::string::npos ? std::string::npos : end - first) + "]";
      }
    }
  }
  library.SDI_shutdown(1);
  log_->Write("Downloader- GetIPAddress Exit: Discovered IP address (%s). eResult %d", address, result);
  return address;
}

// Tries the known address, then the host name, then an address found through the hardware address.
// Returns 0 when one of the first two answers, 93 when the discovered address does, 20 for USB or
// file, 14 without a hardware address, and 13 when discovery finds nothing or its address does not
// answer. The connection is changed on the way and keeps the last address tried.
int CDownloaderApp::TryToCommunicateWithDevice(PrinterConnection& connection, const std::string& pagePath,
                                               XML_PARSER* document) {
  if (ReadXMLFile(connection, pagePath, document)) return 0;
  log_->Write("Downloader- TryToCommunicateWithDevice - ReadXMLFile failed");
  // USB and file connections have no network address that could have changed, so looking further
  // is pointless.
  if (connection.ioType == IO_USB || connection.ioType == IO_FILE) {
    log_->Write("Downloader- TryToCommunicateWithDevice - ReadXMLFile failed - not network.");
    return 20;
  }
  if (!connection.hostName.empty()) {
    log_->Write("Downloader- TryToCommunicateWithDevice -Attempting ReadXMLFile with hostname [%s].",
                connection.hostName);
    // The host name is used only while ipAddress is empty. After a success it stays empty, so
    // later requests with this connection go by host name too.
    connection.ipAddress.clear();
    if (ReadXMLFile(connection, pagePath, document)) {
      log_->Write("Downloader- TryToCommunicateWithDevice - ReadXMLFile successful with hostname.");
      return 0;
    }
    log_->Write("Downloader- TryToCommunicateWithDevice - ReadXMLFile failed with hostname.");
  }
  if (connection.macAddress.empty()) {
    log_->Write("Downloader- TryToCommunicateWithDevice - MAC address not specified in registry");
    return 14;
  }
  log_->Write("Downloader- TryToCommunicateWithDevice - Starting to discover IP address with MAC [%s]",
              connection.macAddress);
  connection.ipAddress = GetIPAddress(connection.macAddress);
  if (connection.ipAddress.empty()) {
    log_->Write("Downloader- TryToCommunicateWithDevice - Discovery failure.");
    return 13;
  }
  if (ReadXMLFile(connection, pagePath, document)) {
    log_->Write("Downloader- TryToCommunicateWithDevice - Device discovery by MAC successful.");
    log_->Write("Downloader- TryToCommunicateWithDevice - New IP: %s", connection.ipAddress);
    // Differs from 0 so that the caller can tell that ipAddress now holds a newly discovered
    // address.
    return 93;
  }
  log_->Write("Downloader- TryToCommunicateWithDevice - ReadXMLFile failed after successful IP discovery.");
  return 13;
}
