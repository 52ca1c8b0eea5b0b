// Reading a printer document into its document object, and writing a
// settings document to the printer.
#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "xml/XML_PARSER.h"

namespace {

// USB and file connections are addressed by their port; the network by the
// address, or the host name when there is no address.
std::string HostOf(const PrinterConnection& connection) {
  if (connection.ioType == IO_USB || connection.ioType == IO_FILE) return connection.port;
  return connection.ipAddress.empty() ? connection.hostName : connection.ipAddress;
}

}  // namespace

bool CDownloaderApp::ReadXMLFile(PrinterConnection connection, const std::string& pagePath, XML_PARSER* document) {
  const std::string shortName = PageShortName(pagePath);
  log_->Write("Downloader- ReadXMLFile. Reading page [%s] from printer [%s] on port [%s]", pagePath,
              connection.printerName, connection.port);
  std::string text;
  bool fetched = false;
  {
    CDeviceInfo channel(*this);
    fetched = channel.Get_Device_Info(connection.ioType, HostOf(connection), pagePath, text);
  }
  if (!fetched) {
    log_->Write("Downloader- ReadXMLFile - could not get %s from printer", shortName);
    return false;
  }
  if (document == nullptr || !document->Load_XML_Buffer(text)) {
    if (document != nullptr && !document->LoadProblem().empty()) {
      log_->Write("Downloader- ReadXMLFile - %s refused: %s", shortName, document->LoadProblem());
    }
    log_->Write("Downloader- ReadXMLFile - error parsing %s", shortName);
    return false;
  }
  log_->Write("Downloader- ReadXMLFile - %s found and parsed", shortName);
  return true;
}

bool CDownloaderApp::WriteXMLFile(PrinterConnection connection, const std::string& pagePath, std::string& text) {
  const std::string shortName = PageShortName(pagePath);
  log_->Write("Downloader- WriteXMLFile. Writing page [%s] to printer [%s] on port [%s] ", pagePath,
              connection.printerName, connection.port);
  CDeviceInfo channel(*this);
  if (!channel.Set_Device_Info(connection.ioType, HostOf(connection), pagePath, text)) {
    log_->Write("Downloader- WriteXMLFile - could not write %s to printer", shortName);
    return false;
  }
  return true;
}
