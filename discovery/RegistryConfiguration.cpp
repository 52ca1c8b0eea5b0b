// The installer's registry values for the target printer.
#include "app/CDownloaderApp.h"
#include "app/TextNumbers.h"
#include "discovery/CVORegistry.h"
#include "discovery/RegistryKeys.h"
#include "platform/system/SystemServices.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kQueryBufferBytes = 510;  // 255 UTF-16 characters with the terminator

// Changes only A to Z, whatever the locale, and leaves the bytes of other UTF-8 characters alone.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The comparison is exact, so the word must already be in lower case; anything else, also an empty
// word, gives IO_UNKNOWN.
eIoType IoTypeOfWord(const std::string& word) {
  if (word == "network") return IO_NETWORK;
  if (word == "direct") return IO_USB;
  if (word == "file") return IO_FILE;
  return IO_UNKNOWN;
}

}  // namespace

// Reads below kProgramRegistryKey; location goes only to the log. The result is false for an empty
// text, and text is overwritten in either case.
bool CDownloaderApp::GetRegistryString(const std::string& location, const std::string& valueName,
                                       std::string& text) {
  const std::string key(kProgramRegistryKey);
  log_->Write("Downloader: GetRegistryString [%s]:[%s]", location, valueName);
  log_->Write("Downloader: GetRegistryString location [%s]", key);
  CVORegistry registry(*platform_.registry, log_.get(), key, true);
  text = registry.ReadString(valueName).str();
  log_->Write("GetRegistryString returned [%s]", text);
  return !text.empty();
}

// Leaves text unchanged when it returns false, unlike GetRegistryString.
bool CDownloaderApp::QueryRegistryString(const std::string& keyPath, const std::string& valueName,
                                         std::string& text) {
  platform::RegValue value;
  if (platform_.registry->QueryValue(keyPath, valueName, value) != platform::RegStatus::Ok) return false;
  // A value that is too long is refused, not cut: 510 bytes pass, 512 do not.
  if (value.data.size() > kQueryBufferBytes) return false;
  text = platform::Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end()));
  return true;
}

bool CDownloaderApp::ReadRegistryEntries(const std::string& location, PrinterConnection& connection) {
  // Asked before the first read, which creates the store with the key.
  const bool storeMissing = !platform_.registry->StoreExists();
  if (!GetRegistryString(location, "Port", connection.port)) {
    log_->Write("Downloader - ReadRegistryEntries - could not retrieve installed port name");
    if (storeMissing) {
      log_->Write("Downloader - ReadRegistryEntries - the registry store %s does not exist: no printer was recorded "
                  "on this machine; record one with downloader-setup",
                  platform_.registry->StoreLocation());
    }
    return false;
  }
  log_->Write("Downloader - ReadRegistryEntries -  Port [%s] ", connection.port);

  if (!GetRegistryString(location, "PrinterName", connection.printerName)) {
    log_->Write("Downloader- ReadRegistryEntries  - could not retrieve installed printer name");
    return false;
  }
  log_->Write("Downloader - ReadRegistryEntries - PrinterName [%s] ", connection.printerName);

  std::string word;
  if (!GetRegistryString(location, "ConnectionType", word)) {
    log_->Write("Downloader - ReadRegistryEntries - could not retrieve Connection Type");
    return false;
  }
  word = LowerAscii(word);
  connection.ioType = IoTypeOfWord(word);
  if (connection.ioType == IO_UNKNOWN) {
    log_->Write("Downloader - ReadRegistryEntries - Unknown connection type %s ", word);
    return false;
  }
  log_->Write("Downloader - ReadRegistryEntries - ConnectionType [%s] ", word);
  if (connection.ioType != IO_NETWORK) return true;

  if (!platform_.system->StartNetworking()) {
    log_->Write("Downloader - ReadRegistryEntries - Sockets Init Failed");
    ShowFrameworkMessageBox(text::kSocketsInitFailed, platform::MessageBoxIcon::Warning);
    return false;
  }
  if (!GetRegistryString(location, "IPAddress", connection.ipAddress)) {
    log_->Write("Downloader - ReadRegistryEntries - Networked, but could not retrieve IP address.");
  }
  if (!GetRegistryString(location, "Hostname", connection.hostName)) {
    log_->Write("Downloader - ReadRegistryEntries - Networked, but could not retrieve HostName.");
  }
  if (!GetRegistryString(location, "MACAddress", connection.macAddress)) {
    log_->Write("Downloader - ReadRegistryEntries - Networked, but could not retrieve MAC address.");
    return false;
  }
  log_->Write("Downloader - ReadRegistryEntries - networked, IPAddress [%s], HostName [%s]", connection.ipAddress,
              connection.hostName);
  return true;
}
