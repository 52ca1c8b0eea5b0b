#pragma once
// The one object through which the program reads a document from the printer
// or writes one to it: HTTP over the network (port 8080), the same HTTP
// written by hand onto the USB bulk channel, or local files for testing.
// It lives for one exchange and is initialised once, for the kind and host of
// its first call.
#include <memory>
#include <string>
#include <string_view>

#include "discovery/PrinterConnection.h"

class CDebug;
class CDownloaderApp;

namespace platform {
class HttpConnection;
class LoadedLibrary;
}  // namespace platform

enum eHTTPRequestType { HTTP_GET = 0, HTTP_POST = 1, HTTP_PUT = 2 };

class CDeviceInfo {
 public:
  explicit CDeviceInfo(CDownloaderApp& app);
  virtual ~CDeviceInfo();
  CDeviceInfo(const CDeviceInfo&) = delete;
  CDeviceInfo& operator=(const CDeviceInfo&) = delete;

  bool Initialize();
  // Reads the page into the document (emptied first).
  bool Get_Device_Info(eIoType kind, std::string host, std::string pagePath, std::string& document);
  // Sends the document to the page.
  bool Set_Device_Info(eIoType kind, std::string host, std::string pagePath, std::string& document);
  // Opens the program's first outbound connection at a moment of the job's
  // choosing, so that a personal firewall asks about the program then.
  void Access_Network();
  bool GetRequestVerb(eHTTPRequestType type, std::string& verb);
  bool SendHttpViaNetwork(eHTTPRequestType type, std::string pagePath);
  bool SendHttpViaUSB(eHTTPRequestType type, std::string pagePath);
  bool RemoveHttpHeader(std::string& text);
  bool RemoveHttpFooter(std::string& text);

  // The largest response kept: far beyond any printer document.
  static constexpr std::size_t kMaxResponseBytes = 8u << 20;

 private:
  bool ReadDocumentFile(const std::string& pagePath);
  // A document's bytes from the printer as text: in the encoding they name
  // (a byte order mark or the XML declaration), else in the user's
  // character set.
  std::string DocumentText(std::string_view bytes);

  CDownloaderApp& app_;
  CDebug* log_;
  bool m_initialized = false;
  // The session and the connection to the printer's host are one handle.
  std::unique_ptr<platform::HttpConnection> m_hConnect;
  eIoType m_ioType = IO_UNKNOWN;
  std::string m_host;
  std::string* m_pDocument = nullptr;
  std::unique_ptr<platform::LoadedLibrary> m_hBulkLibrary;
};

// The part of a page path after its last "/", or the whole path.
std::string PageShortName(const std::string& pagePath);
// Text without blanks, tabs, CR and LF at both ends.
std::string TrimWhiteSpace(std::string text);
