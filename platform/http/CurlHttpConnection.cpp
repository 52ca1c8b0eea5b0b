#include "platform/http/CurlHttpConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Far beyond what a printer sends; a peer that sends more is not a printer.
constexpr std::size_t kMaxHeaderBytes = 64u << 10;

using Clock = std::chrono::steady_clock;

// What one exchange gathers while libcurl carries it out.
struct Exchange {
  Exchange(const HttpRequest& request, HttpResponse& response, std::string_view upload)
      : request(request), response(response), upload(upload) {}

  const HttpRequest& request;
  HttpResponse& response;
  std::string_view upload;         // the request body, empty when none is sent
  bool connected = false;          // the request is about to go out or went out
  Clock::time_point lastActivity;  // when data last moved, once connected
  bool idleTooLong = false;        // no data moved for receiveTimeoutMs
  std::size_t uploadOffset = 0;
  std::size_t headerBytes = 0;  // all header lines so far, every block counted
  bool blockComplete = false;   // the last header line was the blank line of a block
  bool informational = false;   // the current block answers with a 1xx status
  bool finalHeaders = false;    // the headers of the final answer are complete
  bool headersTooLarge = false;
  bool bodyTooLarge = false;
  bool stoppedAfterHeaders = false;  // the body is not wanted: stopped on purpose
};

void NoteActivity(Exchange& exchange) { exchange.lastActivity = Clock::now(); }

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool IsInformationalStatusLine(std::string_view statusLine) {
  const auto blank = statusLine.find(' ');
  return blank != std::string_view::npos && blank + 1 < statusLine.size() && statusLine[blank + 1] == '1';
}

// Header lines arrive one at a time, status line first and the blank line
// last. A 1xx block is followed by another block; only the last one is kept.
std::size_t ReceiveHeaderLine(char* data, std::size_t size, std::size_t count, void* context) {
  auto& exchange = *static_cast<Exchange*>(context);
  const std::size_t bytes = size * count;
  NoteActivity(exchange);
  if (exchange.finalHeaders) return bytes;  // trailers after a chunked body
  exchange.headerBytes += bytes;
  if (exchange.headerBytes > kMaxHeaderBytes) {
    exchange.headersTooLarge = true;
    return 0;
  }
  std::string& raw = exchange.response.rawHeaders;
  if (exchange.blockComplete) {
    raw.clear();
    exchange.blockComplete = false;
  }
  const std::string_view line = WithoutLineEnd({data, bytes});
  if (raw.empty()) exchange.informational = IsInformationalStatusLine(line);
  raw.append(line).append("\r\n");
  if (!line.empty()) return bytes;
  exchange.blockComplete = true;
  if (exchange.informational) return bytes;
  exchange.finalHeaders = true;
  if (!exchange.request.readBody) {
    exchange.stoppedAfterHeaders = true;
    return 0;
  }
  return bytes;
}

// The body is counted here, as it arrives, so that an endless answer stops at
// the limit instead of filling the memory.
std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto& exchange = *static_cast<Exchange*>(context);
  const std::size_t bytes = size * count;
  NoteActivity(exchange);
  if (!exchange.request.readBody) return bytes;
  std::string& body = exchange.response.body;
  const std::size_t room = exchange.request.maxBodyBytes - std::min(body.size(), exchange.request.maxBodyBytes);
  if (bytes > room) {
    body.append(data, room);
    exchange.bodyTooLarge = true;
    return 0;
  }
  body.append(data, bytes);
  return bytes;
}

std::size_t SendBody(char* buffer, std::size_t size, std::size_t count, void* context) {
  auto& exchange = *static_cast<Exchange*>(context);
  const std::size_t bytes = std::min(size * count, exchange.upload.size() - exchange.uploadOffset);
  if (bytes != 0) std::memcpy(buffer, exchange.upload.data() + exchange.uploadOffset, bytes);
  exchange.uploadOffset += bytes;
  NoteActivity(exchange);
  return bytes;
}

// libcurl rewinds the body when it sends the request again on a fresh
// connection because the kept-alive one had been closed by the printer.
int RewindBody(void* context, curl_off_t offset, int origin) {
  auto& exchange = *static_cast<Exchange*>(context);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > exchange.upload.size()) {
    return CURL_SEEKFUNC_CANTSEEK;
  }
  exchange.uploadOffset = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

// The connection is up (new or kept alive) and the request goes out next:
// from here on the receive limit counts.
int StartReceiveClock(void* context, char*, char*, int, int) {
  auto& exchange = *static_cast<Exchange*>(context);
  exchange.connected = true;
  NoteActivity(exchange);
  return CURL_PREREQFUNC_OK;
}

// Called by libcurl at least about once a second: ends an exchange in which
// no data has moved for longer than the receive limit.
int CheckReceiveClock(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<Exchange*>(context);
  if (!exchange.connected) return 0;
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange.lastActivity);
  if (idle.count() <= static_cast<long long>(exchange.request.receiveTimeoutMs)) return 0;
  exchange.idleTooLong = true;
  return 1;
}

// Sets options one after the other and keeps the first failure.
class OptionSetter {
 public:
  explicit OptionSetter(CURL* handle) : handle_(handle) {}
  template <typename Value>
  void operator()(CURLoption option, Value value) {
    if (result_ == CURLE_OK) result_ = curl_easy_setopt(handle_, option, value);
  }
  CURLcode Result() const { return result_; }

 private:
  CURL* handle_;
  CURLcode result_ = CURLE_OK;
};

HttpResponse WithFailure(HttpResponse response, HttpResponse::Failure failure, int code, std::string text) {
  response.failure = failure;
  response.errorCode = code;
  response.errorText = std::move(text);
  return response;
}

HttpResponse Failed(HttpResponse::Failure failure, int code, std::string text) {
  return WithFailure(HttpResponse(), failure, code, std::move(text));
}

CURLcode SetUpTransfer(CURL* handle, char* errorBuffer, const std::string& userAgent, Exchange& exchange, CURLU* url,
                       curl_slist* headers) {
  const HttpRequest& request = exchange.request;
  OptionSetter set(handle);
  set(CURLOPT_ERRORBUFFER, errorBuffer);
  set(CURLOPT_CURLU, url);
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PROXY, "");  // direct, whatever the proxy variables of the environment say
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_USERAGENT, userAgent.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.exchangeTimeoutMs));
  // The receive limit is the longest time without data. libcurl's low-speed
  // check averages over several seconds and so ends a stalled exchange late;
  // it stays as a backstop behind the exact check of the progress callback.
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(request.receiveTimeoutMs / 1000)));
  set(CURLOPT_PREREQFUNCTION, StartReceiveClock);
  set(CURLOPT_PREREQDATA, &exchange);
  set(CURLOPT_XFERINFOFUNCTION, CheckReceiveClock);
  set(CURLOPT_XFERINFODATA, &exchange);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_HEADERFUNCTION, ReceiveHeaderLine);
  set(CURLOPT_HEADERDATA, &exchange);
  set(CURLOPT_WRITEFUNCTION, ReceiveBody);
  set(CURLOPT_WRITEDATA, &exchange);
  if (request.readBody) set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  if (request.verb == "PUT") {
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(exchange.upload.size()));
    set(CURLOPT_READFUNCTION, SendBody);
    set(CURLOPT_READDATA, &exchange);
    set(CURLOPT_SEEKFUNCTION, RewindBody);
    set(CURLOPT_SEEKDATA, &exchange);
    set(CURLOPT_HTTPHEADER, headers);
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  return set.Result();
}

}  // namespace

CurlHttpConnection::CurlHttpConnection(CurlEasyHandle handle, std::string userAgent, CurlServerAddress server)
    : handle_(std::move(handle)), userAgent_(std::move(userAgent)), server_(std::move(server)) {}

HttpResponse CurlHttpConnection::Send(const HttpRequest& request) {
  using Failure = HttpResponse::Failure;
  const bool isPut = request.verb == "PUT";
  if (!isPut && request.verb != "GET") {
    return Failed(Failure::OpenRequest, CURLE_BAD_FUNCTION_ARGUMENT, "unsupported request verb [" + request.verb + "]");
  }
  std::string urlError;
  CurlUrlHandle url = server_.PageUrl(request.path, urlError);
  if (!url) return Failed(Failure::OpenRequest, CURLE_URL_MALFORMAT, urlError);
  // libcurl adds "Expect: 100-continue" to larger uploads; the printer gets
  // the plain request instead.
  CurlHeaderList headers(curl_slist_append(nullptr, "Expect:"));
  if (!headers) return Failed(Failure::OpenRequest, CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));

  HttpResponse response;
  Exchange exchange(request, response, isPut && request.sendBody ? std::string_view(request.body) : std::string_view());
  CURL* handle = handle_.get();
  curl_easy_reset(handle);  // keeps the open connections
  errorBuffer_[0] = '\0';
  if (const CURLcode setup = SetUpTransfer(handle, errorBuffer_, userAgent_, exchange, url.get(), headers.get());
      setup != CURLE_OK) {
    curl_easy_reset(handle);
    return Failed(Failure::OpenRequest, setup, curl_easy_strerror(setup));
  }
  const CURLcode result = curl_easy_perform(handle);
  curl_easy_reset(handle);  // nothing of this exchange stays behind in the handle

  if (exchange.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    return WithFailure(std::move(response), Failure::BodyTooLarge, result,
                       "response body larger than " + std::to_string(request.maxBodyBytes) + " bytes");
  }
  if (exchange.headersTooLarge) {
    return Failed(Failure::Send, result, "response headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes");
  }
  // libcurl gives up on a single header line past its own limit (100 KiB)
  // before the line reaches us, and calls that running out of memory.
  if (result == CURLE_OUT_OF_MEMORY && exchange.headerBytes > 0 && !exchange.finalHeaders) {
    return Failed(Failure::Send, result, "response header line too long (the HTTP client ran out of room for it)");
  }
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && exchange.stoppedAfterHeaders)) return response;
  CURLcode code = result;
  std::string text = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : std::string(curl_easy_strerror(result));
  if (exchange.idleTooLong) {
    code = CURLE_OPERATION_TIMEDOUT;
    text = "no data received for " + std::to_string(request.receiveTimeoutMs) + " ms";
  }
  if (!exchange.finalHeaders) return Failed(Failure::Send, code, std::move(text));
  return WithFailure(std::move(response), Failure::Receive, code, std::move(text));
}

}  // namespace platform
