#pragma once
// HTTP to the printer's embedded web server. CurlHttpClient uses libcurl's
// blocking easy interface; the steps where an exchange can fail are told apart
// so that the channel code can log each as the printer protocols expect.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

struct HttpRequest {
  std::string verb;  // "GET" or "PUT"
  std::string path;  // absolute path on the server, sent as it stands
  std::string body;  // sent (with its length) when sendBody is set
  bool sendBody = false;
  bool readBody = true;  // false: the response body is not read
  unsigned connectTimeoutMs = 12000;
  unsigned receiveTimeoutMs = 12000;  // the longest time without received data
  std::size_t maxBodyBytes = 8u << 20;
};

struct HttpResponse {
  enum class Failure {
    None,
    OpenRequest,  // the request could not be prepared
    Send,         // no response: connection refused, timed out, reset
    Receive,      // the response broke off while the body was read
    BodyTooLarge, // the body went past maxBodyBytes; reading stopped there
  };
  Failure failure = Failure::None;
  int errorCode = 0;      // the client's code for the failure
  std::string errorText;  // and its text
  std::string rawHeaders; // status line and header lines, each ended by CR LF, then CR LF
  std::string body;
};

// One connection to one host and port, kept alive between requests.
class HttpConnection {
 public:
  virtual ~HttpConnection() = default;
  virtual HttpResponse Send(const HttpRequest& request) = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // A connection for the user agent to the host (a name, an IPv4 address, or
  // an IPv6 address in square brackets) and port; nothing is sent yet. Null on
  // failure, with errorCode set.
  virtual std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host,
                                                  unsigned port, int& errorCode) = 0;
};

}  // namespace platform
