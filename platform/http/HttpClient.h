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
  // The page's path on the server. It always starts at the server's root (a
  // leading "/" is added when missing), and a blank, which no request line
  // may hold, goes out as "%20"; everything else is sent as it stands.
  std::string path;
  std::string body;  // sent (with its length) when sendBody is set
  bool sendBody = false;
  bool readBody = true;  // false: the response body is not read
  unsigned connectTimeoutMs = 12000;
  unsigned receiveTimeoutMs = 12000;  // the longest time without received data
  unsigned exchangeTimeoutMs = 0;     // the longest the whole exchange may take; 0: no limit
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

// Why Connect gave no connection, in the two steps of setting one up.
struct ConnectFailure {
  enum class Step {
    None,
    Session,  // the client itself could not be started
    Server,   // the host or port is not a server address the client can use
  };
  Step step = Step::None;
  int errorCode = 0;  // the client's code for the failure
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
  // failure, with the failed step and its code in `failure`.
  virtual std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host,
                                                  unsigned port, ConnectFailure& failure) = 0;
};

}  // namespace platform
