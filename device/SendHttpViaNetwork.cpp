// One HTTP exchange with the printer's embedded web server on port 8080.
#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "device/HttpStatusLine.h"
#include "platform/http/HttpClient.h"
#include "platform/text/LocaleText.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr unsigned kPrinterHttpPort = 8080;
// Serves twice, for connecting and for each wait for data, so a slow start and a slow answer may
// each take 12 seconds.
constexpr unsigned kTimeoutMs = 12000;
// A printer that keeps each wait under the time-out but never finishes (a
// byte a second) is given up after this long for the whole exchange.
constexpr unsigned kExchangeTimeoutMs = 60000;
// The raw response headers must fit a buffer of 512 characters with its
// terminator.
constexpr std::size_t kHeaderBufferChars = 512;

// The log's lines are printf-style formats: a document written to it shows
// "[percent]" for each "%".
std::string ReplacePercent(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%') {
      out += "[percent]";
    } else {
      out += c;
    }
  }
  return out;
}

// The terminator takes one place of the buffer, so 511 UTF-16 units fit and 512 do not.
bool HeadersFit(const std::string& rawHeaders) { return platform::Utf16Length(rawHeaders) + 1 <= kHeaderBufferChars; }

}  // namespace

bool CDeviceInfo::SendHttpViaNetwork(eHTTPRequestType type, std::string pagePath) {
  log_->Write("DeviceInfo: SendHttpViaNetwork");
  std::string verb;
  GetRequestVerb(type, verb);
  if (!m_initialized) Initialize();  // a failure shows as a failed request below
  log_->Write("DeviceInfo: SendHttpViaNetwork:HttpOpenRequest %s %s:%d%s", verb, m_host,
              static_cast<int>(kPrinterHttpPort), pagePath);

  platform::HttpRequest request;
  request.verb = verb;
  request.path = pagePath;
  request.connectTimeoutMs = kTimeoutMs;
  request.receiveTimeoutMs = kTimeoutMs;
  request.exchangeTimeoutMs = kExchangeTimeoutMs;
  request.maxBodyBytes = kMaxResponseBytes;
  if (type == HTTP_PUT) {
    request.body = platform::Utf8ToLocaleBytes(*m_pDocument);
    request.sendBody = true;
    request.readBody = false;
  }
  platform::HttpResponse response;
  if (!m_hConnect || (type != HTTP_GET && type != HTTP_PUT)) {
    response.failure = platform::HttpResponse::Failure::OpenRequest;
  } else {
    response = m_hConnect->Send(request);
  }
  using Failure = platform::HttpResponse::Failure;
  if (response.failure == Failure::OpenRequest) {
    log_->Write("DeviceInfo: SendHttpViaNetwork:HttpOpenRequest failed");
    log_->Write("DeviceInfo: GetLastError %d (%s)", response.errorCode,
                response.errorText.empty() ? app_.GetErrorText(response.errorCode) : response.errorText);
    return false;
  }
  log_->Write("DeviceInfo: SendHttpViaNetwork:HttpOpenRequest successful");
  if (type == HTTP_PUT) log_->Write("DeviceInfo: SendHttpViaNetwork PUT [%s]", *m_pDocument);

  if (type == HTTP_GET) {
    log_->Write("DeviceInfo: SendHttpViaNetwork:HttpSendRequest returned with %d", response.failure != Failure::Send);
  }
  if (response.failure == Failure::Send) {
    log_->Write(type == HTTP_GET ? "DeviceInfo: SendHttpViaNetwork:HttpSendRequest failed"
                                 : "DeviceInfo: SendHttpViaNetwork HttpSendRequest failed");
    log_->Write("DeviceInfo: GetLastError %d (%s)", response.errorCode, response.errorText);
    return false;
  }
  if (type == HTTP_GET) {
    m_pDocument->clear();
    if (response.failure == Failure::Receive) {
      log_->Write("DeviceInfo: SendHttpViaNetwork InternetQueryDataAvailable failed");
      log_->Write("DeviceInfo: GetLastError %d (%s)", response.errorCode, response.errorText);
      return false;
    }
    if (response.failure == Failure::BodyTooLarge) {
      log_->Write("DeviceInfo: SendHttpViaNetwork response larger than %lu bytes, refused",
                  static_cast<unsigned long>(kMaxResponseBytes));
      return false;
    }
  }
  if (!HeadersFit(response.rawHeaders)) {
    log_->Write("DeviceInfo: SendHttpViaNetwork HttpQueryInfo failed");
    return false;
  }
  const std::string headers = TrimWhiteSpace(response.rawHeaders);
  if (type == HTTP_PUT) {
    log_->Write("DeviceInfo: SendHttpViaNetwork PUT complete. Response [%s]", headers);
    // Only a 2xx answer means the printer took the document.
    const std::string statusLine = StatusLineOf(response.rawHeaders);
    if (!IsSuccessStatus(statusLine)) {
      log_->Write("DeviceInfo: SendHttpViaNetwork PUT refused by the printer [%s]", statusLine);
      return false;
    }
    return true;
  }
  log_->Write("DeviceInfo: SendHttpViaNetwork response: [%s]", headers);
  *m_pDocument = DocumentText(response.body);
  log_->Write("%s", ReplacePercent(*m_pDocument));
  log_->Write("DeviceInfo: SendHttpViaNetwork GET complete.");
  return true;
}
