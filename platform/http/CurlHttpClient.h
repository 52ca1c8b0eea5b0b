#pragma once
// HTTP to the printer's embedded web server through libcurl's blocking easy
// interface. Each connection owns one easy handle, so the TCP connection to
// the printer is kept alive between its requests.
#include "platform/http/HttpClient.h"

namespace platform {

class CurlHttpClient : public HttpClient {
 public:
  // errorCode receives a CURLcode when the connection cannot be prepared
  // (libcurl not usable, or a host or port that is not a plain server address).
  std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host, unsigned port,
                                          int& errorCode) override;
};

}  // namespace platform
