#include "platform/win32/WinInetHttpConnection.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Far beyond what a printer sends; a peer that sends more is not a printer.
constexpr DWORD kMaxHeaderBytes = 64u << 10;
constexpr DWORD kReadChunkBytes = 64u << 10;

// Every request goes to the printer itself: never answered from or written to
// the client's cache (the status document changes from one read to the
// next), no redirect followed, no cookies, no credentials, no dialog.
constexpr DWORD kRequestFlags = INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI;

HttpResponse WithFailure(HttpResponse response, HttpResponse::Failure failure, DWORD code, std::string text) {
  response.failure = failure;
  response.errorCode = static_cast<int>(code);
  response.errorText = std::move(text);
  return response;
}

HttpResponse Failed(HttpResponse::Failure failure, DWORD code, std::string text) {
  return WithFailure(HttpResponse(), failure, code, std::move(text));
}

// The client's failure of the call just made, with its text. Wine's client
// reports a receive time-out as a connection ended by the server; a failure
// that came only after the whole wait, since `waitStarted`, is the time-out.
HttpResponse LastFailure(HttpResponse response, HttpResponse::Failure failure, Clock::time_point waitStarted,
                         unsigned waitMs) {
  DWORD code = ::GetLastError();
  if (code == ERROR_INTERNET_CONNECTION_ABORTED && waitMs != 0 && Clock::now() - waitStarted >= std::chrono::milliseconds(waitMs)) {
    code = ERROR_INTERNET_TIMEOUT;
  }
  std::string text = InternetErrorText(code);
  if (text.empty()) text = "WinINet error " + std::to_string(code);
  return WithFailure(std::move(response), failure, code, std::move(text));
}

// The request target of a page path: from the server's root, with every
// blank percent-encoded. Empty for a path with a control character, which
// could end the request line early.
std::optional<std::string> RequestTarget(const std::string& path) {
  std::string target = path.starts_with('/') ? "" : "/";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    if (c == ' ') {
      target += "%20";
    } else {
      target += c;
    }
  }
  return target;
}

// The whole exchange's limit, if it has one.
class ExchangeClock {
 public:
  explicit ExchangeClock(unsigned limitMs) : limitMs_(limitMs), started_(Clock::now()) {}

  bool Expired() const { return limitMs_ != 0 && Elapsed() >= limitMs_; }
  // A wait of the client: at most `waitMs`, and never past the exchange's end.
  DWORD Bounded(unsigned waitMs) const {
    if (limitMs_ == 0) return waitMs;
    const unsigned long long elapsed = Elapsed();
    const unsigned long long left = elapsed >= limitMs_ ? 1 : limitMs_ - elapsed;
    return static_cast<DWORD>(std::min<unsigned long long>(waitMs, left));
  }

 private:
  unsigned long long Elapsed() const {
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count());
  }

  unsigned limitMs_;
  Clock::time_point started_;
};

// Failures to set a time-out are not fatal: the client's own then apply.
void SetTimeout(HINTERNET request, DWORD option, DWORD milliseconds) {
  ::InternetSetOptionW(request, option, &milliseconds, sizeof milliseconds);
}

void SetTimeouts(HINTERNET request, const HttpRequest& settings, const ExchangeClock& clock) {
  SetTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, clock.Bounded(settings.connectTimeoutMs));
  const DWORD receive = clock.Bounded(settings.receiveTimeoutMs);
  SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, receive);
  SetTimeout(request, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, receive);
  SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, receive);
}

enum class HeaderRead { Done, Failed, TooLarge };

// The raw response headers, CR LF after each line and a blank line at the
// end. Failed leaves the client's error code for GetLastError.
HeaderRead RawHeaders(HINTERNET request, std::string& headers) {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &bytes, nullptr)) {
      headers = FromWide(std::wstring_view(buffer.data(), bytes / sizeof(wchar_t)));
      return HeaderRead::Done;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return HeaderRead::Failed;
    if (bytes > kMaxHeaderBytes * sizeof(wchar_t)) return HeaderRead::TooLarge;
    buffer.resize(bytes / sizeof(wchar_t) + 1);
  }
}

// The body length the server announced, when it announced one.
std::optional<unsigned long long> AnnouncedLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD bytes = sizeof text - sizeof(wchar_t);
  if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &bytes, nullptr)) return std::nullopt;
  unsigned long long length = 0;
  const std::wstring_view digits(text, bytes / sizeof(wchar_t));
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    length = length * 10 + static_cast<unsigned long long>(c - L'0');
  }
  return length;
}

}  // namespace

WinInetHttpConnection::WinInetHttpConnection(InternetHandle session, InternetHandle connection)
    : session_(std::move(session)), connection_(std::move(connection)) {}

HttpResponse WinInetHttpConnection::Send(const HttpRequest& request) {
  using Failure = HttpResponse::Failure;
  const ExchangeClock clock(request.exchangeTimeoutMs);
  const bool isPut = request.verb == "PUT";
  if (!isPut && request.verb != "GET") {
    return Failed(Failure::OpenRequest, ERROR_INVALID_PARAMETER, "unsupported request verb [" + request.verb + "]");
  }
  const std::optional<std::string> target = RequestTarget(request.path);
  if (!target) return Failed(Failure::OpenRequest, ERROR_INTERNET_INVALID_URL, "control character in the page path");
  const std::string_view body = isPut && request.sendBody ? std::string_view(request.body) : std::string_view();
  if (body.size() > MAXDWORD) return Failed(Failure::OpenRequest, ERROR_INVALID_PARAMETER, "request body too large");

  InternetHandle handle(::HttpOpenRequestW(connection_.get(), ToWide(request.verb).c_str(), ToWide(*target).c_str(),
                                           nullptr, nullptr, nullptr, kRequestFlags, 0));
  if (!handle) return LastFailure(HttpResponse(), Failure::OpenRequest, Clock::now(), 0);
  HINTERNET requestHandle = handle.get();
  SetTimeouts(requestHandle, request, clock);

  // The client only reads the body to send; the cast keeps the bytes as they are.
  void* optional = body.empty() ? nullptr : const_cast<char*>(body.data());
  const DWORD sendWaitMs = clock.Bounded(request.receiveTimeoutMs);
  Clock::time_point waitStarted = Clock::now();
  if (!::HttpSendRequestW(requestHandle, nullptr, 0, optional, static_cast<DWORD>(body.size()))) {
    return LastFailure(HttpResponse(), Failure::Send, waitStarted, sendWaitMs);
  }
  HttpResponse response;
  switch (RawHeaders(requestHandle, response.rawHeaders)) {
    case HeaderRead::Done:
      break;
    case HeaderRead::Failed:
      return LastFailure(HttpResponse(), Failure::Send, waitStarted, sendWaitMs);
    case HeaderRead::TooLarge:
      return Failed(Failure::Send, ERROR_INSUFFICIENT_BUFFER,
                    "response headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes");
  }
  if (!request.readBody) return response;

  const std::optional<unsigned long long> announced = AnnouncedLength(requestHandle);
  std::vector<char> buffer(kReadChunkBytes);
  for (;;) {
    if (clock.Expired()) {
      return WithFailure(std::move(response), Failure::Receive, ERROR_INTERNET_TIMEOUT,
                         "the exchange took longer than " + std::to_string(request.exchangeTimeoutMs) + " ms");
    }
    SetTimeouts(requestHandle, request, clock);
    DWORD available = MAXDWORD;
    waitStarted = Clock::now();
    if (!::InternetQueryDataAvailable(requestHandle, &available, 0, 0)) {
      return LastFailure(std::move(response), Failure::Receive, waitStarted, clock.Bounded(request.receiveTimeoutMs));
    }
    if (available == 0) break;
    DWORD read = 0;
    const DWORD wanted = std::min<DWORD>(available, kReadChunkBytes);
    if (!::InternetReadFile(requestHandle, buffer.data(), wanted, &read)) {
      return LastFailure(std::move(response), Failure::Receive, waitStarted, clock.Bounded(request.receiveTimeoutMs));
    }
    if (read == 0) break;
    const std::size_t room = request.maxBodyBytes - std::min(response.body.size(), request.maxBodyBytes);
    if (read > room) {
      response.body.append(buffer.data(), room);
      return WithFailure(std::move(response), Failure::BodyTooLarge, ERROR_INSUFFICIENT_BUFFER,
                         "response body larger than " + std::to_string(request.maxBodyBytes) + " bytes");
    }
    response.body.append(buffer.data(), read);
  }
  // The client ends a body cut off by a closed connection as if it were
  // complete; the announced length tells the two apart.
  if (announced && response.body.size() < *announced) {
    return WithFailure(std::move(response), Failure::Receive, ERROR_INTERNET_CONNECTION_ABORTED,
                       "transfer closed with " + std::to_string(*announced - response.body.size()) +
                           " bytes remaining to read");
  }
  return response;
}

}  // namespace platform
