#include "device/CDeviceInfo.h"

#include <istream>

#include "app/CDownloaderApp.h"
#include "platform/dom/Dom.h"
#include "platform/http/HttpClient.h"
#include "platform/library/LibraryLoader.h"
#include "platform/system/FilePath.h"
#include "platform/system/InputFile.h"
#include "platform/system/SystemServices.h"
#include "platform/text/LocaleText.h"
#include "platform/usb/BulkChannelApi.h"

namespace {

constexpr unsigned kPrinterHttpPort = 8080;

}  // namespace

// "/DevMgmt/ProductStatusDyn.xml" gives "ProductStatusDyn.xml"; a path without a slash comes back
// whole, and one ending in a slash gives an empty name.
std::string PageShortName(const std::string& pagePath) {
  const std::size_t slash = pagePath.find_last_of('/');
  return slash == std::string::npos ? pagePath : pagePath.substr(slash + 1);
}

std::string TrimWhiteSpace(std::string text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // The tail goes first, while the index of the first character is still right. In "  ab \n" that
  // index is 2: cutting from 4 leaves "  ab", then dropping 2 leaves "ab". The search cannot fail
  // here, because a non-blank character was found above.
  text.erase(text.find_last_not_of(blanks) + 1);
  text.erase(0, first);
  return text;
}

// The application is held by reference and must outlive this object.
CDeviceInfo::CDeviceInfo(CDownloaderApp& app) : app_(app), log_(app.Log()) {}

CDeviceInfo::~CDeviceInfo() = default;

// Prepares what the connection type needs: a connection for the network, the bulk channel library
// for USB, nothing for a file. m_initialized is set only at the very end, so after a failure the
// next request tries again.
bool CDeviceInfo::Initialize() {
  log_->Write("DeviceInfo: DeviceInfo : Initialize");
  switch (m_ioType) {
    case IO_NETWORK: {
      log_->Write("DeviceInfo: Initialize - connection type Network");
      // Connect can fail in two ways, by an empty handle with the failed step or by an exception;
      // both become a logged false.
      try {
        platform::ConnectFailure failure;
        m_hConnect = app_.Platform().http->Connect("Downloader", m_host, kPrinterHttpPort, failure);
        if (!m_hConnect) {
          if (failure.step == platform::ConnectFailure::Step::Session) {
            log_->Write("DeviceInfo: Initialize - InternetOpen failed");
          } else {
            log_->Write("DeviceInfo: Initialize - InternetConnect failed");
          }
          return false;
        }
      } catch (const std::exception&) {
        log_->Write("DeviceInfo: Initialize - Caught exception initializing MS network connection");
        m_hConnect.reset();
        return false;
      }
      break;
    }
    case IO_USB: {
      log_->Write("DeviceInfo: Initialize - connection Type USB");
      const std::string name = platform::kBulkChannelLibraryName;
      std::string reason;
      try {
        m_hBulkLibrary = app_.Platform().libraries->Load(name, reason);
      } catch (const std::exception& error) {
        log_->Write("DeviceInfo: Initialize - Caught exception loading %s", name);
        // An exception brings no system error code, so 0 is logged with the exception's own text.
        log_->Write("DeviceInfo - GetLastError %d (%s)", 0, std::string(error.what()));
        return false;
      }
      if (!m_hBulkLibrary) {
        log_->Write("DeviceInfo: Initialize - Load library failed on %s", name);
        const int code = app_.Platform().system->LastError();
        // The loader's own reason is preferred; the text for the system code only fills in when
        // there is none.
        log_->Write("DeviceInfo - GetLastError %d (%s)", code, reason.empty() ? app_.GetErrorText(code) : reason);
        return false;
      }
      break;
    }
    case IO_FILE:
      log_->Write("DeviceInfo: Initialize - connection type File");
      break;
    default:
      log_->Write("DeviceInfo: Initialize - Unkown connection type");
      return false;
  }
  m_initialized = true;
  log_->Write("DeviceInfo: Initialize - successful");
  return true;
}

bool CDeviceInfo::Get_Device_Info(eIoType kind, std::string host, std::string pagePath, std::string& document) {
  m_ioType = kind;
  m_host = std::move(host);
  m_pDocument = &document;
  // Emptied before anything can fail, so a failed initialization does not leave an earlier page in
  // the caller's string.
  document.clear();
  log_->Write("DeviceInfo: Get_Device_Info");
  if (!m_initialized && !Initialize()) {
    log_->Write("DeviceInfo: Get_Device_Info Failed to initialize");
    return false;
  }
  switch (m_ioType) {
    case IO_NETWORK:
      if (!SendHttpViaNetwork(HTTP_GET, pagePath)) {
        log_->Write("DeviceInfo: Network Get_Device_Info Failed");
        return false;
      }
      return true;
    case IO_USB:
      if (!SendHttpViaUSB(HTTP_GET, pagePath)) {
        log_->Write("DeviceInfo: USB Get_Device_Info Failed");
        return false;
      }
      return true;
    case IO_FILE:
      log_->Write("DeviceInfo: Get_Device_Info, connection type File");
      return ReadDocumentFile(pagePath);
    default:
      log_->Write("DeviceInfo: unknown connection type, Get_Device_Info Failed");
      return false;
  }
}

std::string CDeviceInfo::DocumentText(std::string_view bytes) {
  std::string text;
  std::string reason;
  switch (platform::DecodeDeclaredXml(bytes, text, reason)) {
    case platform::DeclaredEncoding::kFollowed:
      return text;
    case platform::DeclaredEncoding::kUnusable:
      log_->Write("DeviceInfo: the document's own encoding cannot be followed (%s); read in the user's character set",
                  reason);
      break;
    case platform::DeclaredEncoding::kNone:
      break;
  }
  return platform::LocaleBytesToUtf8(bytes);
}

bool CDeviceInfo::ReadDocumentFile(const std::string& pagePath) {
  // The page's file in the current folder; its lines run together.
  const std::string fileName = PageShortName(pagePath);
  // Opened without waiting: a FIFO or a device at the name is refused at once.
  platform::InputFile input(platform::FilePath(fileName));
  if (!input.IsRegular()) {
    log_->Write("DeviceInfoCan't open file %s, error = %u\n", fileName, static_cast<unsigned>(input.ErrorCode()));
    if (input.Kind() != platform::InputFileKind::Missing) {
      log_->Write("DeviceInfo: [%s] %s", fileName, platform::DescribeInputFile(input));
    }
    return true;
  }
  platform::InputFileBuffer buffer(input);
  std::istream file(&buffer);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *m_pDocument += line;
    if (m_pDocument->size() > kMaxResponseBytes) {
      log_->Write("DeviceInfo: file %s is larger than %lu bytes, ignored", fileName,
                  static_cast<unsigned long>(kMaxResponseBytes));
      m_pDocument->clear();
      break;
    }
  }
  log_->Write("%s", *m_pDocument);
  return true;
}

// Follows the same steps as Get_Device_Info but does not clear the document, which holds the
// content to send.
bool CDeviceInfo::Set_Device_Info(eIoType kind, std::string host, std::string pagePath, std::string& document) {
  m_ioType = kind;
  m_host = std::move(host);
  m_pDocument = &document;
  log_->Write("DeviceInfo: Set_Device_Info");
  if (!m_initialized && !Initialize()) {
    log_->Write("DeviceInfo: Set_Device_Info Failed to initialize");
    return false;
  }
  switch (m_ioType) {
    case IO_NETWORK:
      if (!SendHttpViaNetwork(HTTP_PUT, pagePath)) {
        log_->Write("DeviceInfo: Network Set_Device_Info Failed");
        return false;
      }
      return true;
    case IO_USB:
      if (!SendHttpViaUSB(HTTP_PUT, pagePath)) {
        log_->Write("DeviceInfo: USB Set_Device_Info Failed");
        return false;
      }
      return true;
    case IO_FILE:
      log_->Write("DeviceInfo: Set_Device_Info, connection type File");
      // For the file type the document is only logged; no file is written.
      log_->Write("%s", *m_pDocument);
      return true;
    default:
      log_->Write("DeviceInfo: unknown connection type, Set_Device_Info Failed");
      return false;
  }
}

// Makes a request for its effect alone: the result and the scratch document are dropped, and a
// failure shows only in the log. The stored type and host stay at network and localhost until the
// next request replaces them.
void CDeviceInfo::Access_Network() {
  log_->Write("DeviceInfo: Access_Network Entry");
  std::string scratch;
  Get_Device_Info(IO_NETWORK, "localhost", " Show firewall prompt", scratch);
  log_->Write("DeviceInfo: Access_Network Exit");
}

// Appends to the verb instead of replacing it, so the caller must pass an empty string. For a
// value outside the enumeration the string stays unchanged and the result is false.
bool CDeviceInfo::GetRequestVerb(eHTTPRequestType type, std::string& verb) {
  switch (type) {
    case HTTP_GET: verb += "GET"; return true;
    case HTTP_POST: verb += "POST"; return true;
    case HTTP_PUT: verb += "PUT"; return true;
  }
  log_->Write("DeviceInfo: SendHttpViaNetwork: Undefined eHTTPRequestType.");
  return false;
}
