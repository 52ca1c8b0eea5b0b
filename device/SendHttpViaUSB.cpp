// One HTTP exchange written by hand onto the printer's USB bulk channel.
#include <array>
#include <cstring>

#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "device/HttpStatusLine.h"
#include "platform/library/LibraryLoader.h"
#include "platform/loop/MessageLoop.h"
#include "platform/text/LocaleText.h"
#include "platform/usb/BulkChannelApi.h"

namespace {

constexpr int kOpenRetries = 10;          // the first attempt and ten more
constexpr unsigned kOpenRetryWaitMs = 2000;
constexpr unsigned kFirstPollWaitMs = 50;
constexpr uint32_t MAX_P_TO_H_PACKETSIZE = 2048;
// Two bytes more than the largest chunk that is read, so even a chunk of 2048 bytes has zero bytes
// behind it.
constexpr std::size_t kReadBufferBytes = 2050;
constexpr uint32_t kPacketMultiple = 512;

struct BulkChannel {
  OpenBulkFunction open = nullptr;
  WriteBulkFunction write = nullptr;
  BytesAvailableFunction available = nullptr;
  ReadBulkFunction read = nullptr;
  CloseBulkFunction close = nullptr;
};

// Only the low byte of the result decides: 0x100 counts as failure, 0x101 as success.
bool IsTrue(int result) { return (result & 0xFF) != 0; }

// Path and body must already be in the locale's bytes, since body.size() has to count what goes
// onto the channel. Any type but GET is written as a PUT, so the caller turns other types away
// first.
std::string RequestText(eHTTPRequestType type, const std::string& path, const std::string& body) {
  if (type == HTTP_GET) {
    return "GET " + path + " HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\nHost: localhost\r\n\r\n";
  }
  return "PUT " + path + " HTTP/1.1\r\nCONTENT_LENGTH:" + std::to_string(body.size()) +
         "\r\nUSER-AGENT:corvane Proxy/3.0\r\nHost: localhost\r\n\r\n" + body;
}

}  // namespace

bool CDeviceInfo::SendHttpViaUSB(eHTTPRequestType type, std::string pagePath) {
  std::string verb;
  GetRequestVerb(type, verb);
  log_->Write("DeviceInfo: SendHttpViaUSB: %s [%s]", verb, TrimWhiteSpace(pagePath));

  // The entry points are looked up at every exchange.
  BulkChannel bulk;
  if (m_hBulkLibrary) {
    bulk.open = reinterpret_cast<OpenBulkFunction>(m_hBulkLibrary->Symbol("OpenBulk"));
    bulk.write = reinterpret_cast<WriteBulkFunction>(m_hBulkLibrary->Symbol("WriteBulk"));
    bulk.available = reinterpret_cast<BytesAvailableFunction>(m_hBulkLibrary->Symbol("BytesAvailable"));
    bulk.read = reinterpret_cast<ReadBulkFunction>(m_hBulkLibrary->Symbol("ReadBulk"));
    bulk.close = reinterpret_cast<CloseBulkFunction>(m_hBulkLibrary->Symbol("CloseBulk"));
  }
  if (!bulk.open || !bulk.write || !bulk.available || !bulk.read || !bulk.close) {
    log_->Write("DeviceInfo: Couldn't get RIDiviRidarod API function pointer, failing");
    return false;
  }
  const auto closeBulk = [&] {
    bulk.close();
    log_->Write("DeviceInfo: Closed Bulk.");
  };
  platform::MessageLoop& loop = *app_.Platform().loop;

  bool opened = false;
  try {
    log_->Write("DeviceInfo: SendHttpViaUsb About to call OpenBulk on port [%s]", m_host);
    const std::string port = platform::Utf8ToLocaleBytes(m_host);
    int attempt = 0;
    for (;; ++attempt) {
      if (IsTrue(bulk.open(port.c_str()))) break;
      if (attempt == kOpenRetries) {
        log_->Write("DeviceInfo: SendHttpViaUsb Couldn't OpenBulk for USB after (%d) retries", kOpenRetries);
        return false;
      }
      log_->Write("DeviceInfo: Couldn't OpenBulk, re-trying (%d)", attempt);
      loop.Sleep(kOpenRetryWaitMs);
    }
    opened = true;
    log_->Write("DeviceInfo: SendHttpViaUsb OpenBulk worked on try (%d)", attempt + 1);

    if (type != HTTP_GET && type != HTTP_PUT) {
      log_->Write("DeviceInfo: SendHttpViaUSB: Unknown eHTTPRequestType %d", static_cast<int>(type));
      closeBulk();
      return false;
    }
    const std::string request =
        RequestText(type, platform::Utf8ToLocaleBytes(pagePath),
                    type == HTTP_PUT ? platform::Utf8ToLocaleBytes(*m_pDocument) : std::string());
    log_->Write("DeviceInfo: SendHttpViaUSB: [%s]", TrimWhiteSpace(platform::LocaleBytesToUtf8(request)));
    uint32_t count = static_cast<uint32_t>(request.size());
    if (!IsTrue(bulk.write(reinterpret_cast<const unsigned char*>(request.data()), &count))) {
      log_->Write("DeviceInfo: SendHttpViaUsb Couldn't write out request (WriteBulk for USB)");
      closeBulk();
      return false;
    }
    log_->Write("DeviceInfo: SendHttpViaUsb WriteBulk succeeded.");
    loop.Sleep(kFirstPollWaitMs);

    // Poll and read: the printer hands its answer in chunks; a chunk read
    // that is not a multiple of 512 bytes, or a poll that finds nothing, ends
    // it. What counts is the size of the chunk ReadBulk delivered, which may
    // be less than BytesAvailable announced.
    std::array<unsigned char, kReadBufferBytes> buffer{};
    std::string received;
    uint32_t got = 0;
    do {
      const uint32_t wanted = bulk.available();
      got = 0;
      if (wanted > MAX_P_TO_H_PACKETSIZE) {
        log_->Write("DeviceInfo: SendHttpViaUsb dwBytesThisTime > MAX_P_TO_H_PACKETSIZE. Error.");
      } else if (wanted != 0) {
        buffer.fill(0);
        got = wanted;
        if (IsTrue(bulk.read(buffer.data(), &got))) {
          got = std::min(got, wanted);
          // The chunk is taken as text: it ends at its first zero byte.
          const auto* text = reinterpret_cast<const char*>(buffer.data());
          received.append(text, strnlen(text, got));
          if (received.size() > kMaxResponseBytes) {
            log_->Write("DeviceInfo: SendHttpViaUsb response larger than %lu bytes, refused",
                        static_cast<unsigned long>(kMaxResponseBytes));
            closeBulk();
            return false;
          }
        } else {
          log_->Write("DeviceInfo: ReadBulk failed. Exit.");
          got = 0;
        }
      }
    } while (got != 0 && got % kPacketMultiple == 0);
    // After a PUT the answer follows the text that was sent. The header is
    // in the user's character set; the document after it may name its own
    // encoding.
    const std::size_t blankLine = received.find("\r\n\r\n");
    if (type == HTTP_GET && blankLine != std::string::npos) {
      *m_pDocument += platform::LocaleBytesToUtf8(std::string_view(received).substr(0, blankLine + 4)) +
                      DocumentText(std::string_view(received).substr(blankLine + 4));
    } else {
      *m_pDocument += platform::LocaleBytesToUtf8(received);
    }

    log_->Write("DeviceInfo: SendHttpViaUsb response: ");
    log_->Write("%s", *m_pDocument);
    if (!RemoveHttpHeader(*m_pDocument)) {
      closeBulk();
      return false;
    }
    // Only a 2xx answer means the printer took the document.
    if (type == HTTP_PUT) {
      const std::string statusLine = StatusLineOf(platform::LocaleBytesToUtf8(received));
      if (!IsSuccessStatus(statusLine)) {
        log_->Write("DeviceInfo: SendHttpViaUsb PUT refused by the printer [%s]", statusLine);
        closeBulk();
        return false;
      }
    }
    RemoveHttpFooter(*m_pDocument);
  } catch (const std::exception&) {
    log_->Write("DeviceInfo: Caught exception talking USB");
    if (opened) closeBulk();
    return false;
  }
  try {
    bulk.close();
  } catch (const std::exception&) {
    log_->Write("DeviceInfo: Caught exception closing USB");
    return false;
  }
  log_->Write("DeviceInfo: Closed Bulk.");
  *m_pDocument = TrimWhiteSpace(*m_pDocument);
  return true;
}

// Removes the headers and only the first half of the blank line. In "HTTP/1.1 200 OK\r\n\r\n<a/>"
// the blank line is found at 15, so 17 characters go and "\r\n<a/>" stays; the trimming at the end
// of SendHttpViaUSB takes the remaining line end away.
bool CDeviceInfo::RemoveHttpHeader(std::string& text) {
  log_->Write("DeviceInfo: RemoveHttpHeader");
  const std::size_t blankLine = text.find("\r\n\r\n");
  if (blankLine == std::string::npos) {
    log_->Write("DeviceInfo: Didn't find any header info to remove");
    return false;
  }
  text.erase(0, blankLine + 2);
  return true;
}

// Runs after the headers are gone: if a blank line is still found, all that follows the last ">"
// is dropped, so "\r\n<a/>\r\n0\r\n\r\n" becomes "\r\n<a/>". With a blank line but no ">" the text
// is emptied. The result is true either way.
bool CDeviceInfo::RemoveHttpFooter(std::string& text) {
  log_->Write("DeviceInfo: RemoveHttpFooter");
  if (text.find("\r\n\r\n") != std::string::npos) {
    const std::size_t lastClose = text.rfind('>');
    text.erase(lastClose == std::string::npos ? 0 : lastClose + 1);
  } else {
    log_->Write("DeviceInfo: Didn't find any footer info to remove");
  }
  return true;
}
