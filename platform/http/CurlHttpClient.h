#pragma once
// HTTP to the printer's embedded web server through libcurl's blocking easy
// interface. Each connection owns one easy handle, so the TCP connection to
// the printer is kept alive between its requests.
#include "platform/http/HttpClient.h"

namespace platform {

class CurlHttpClient : public HttpClient {
 public:
  // The failure's code is a CURLcode: the session step fails when libcurl
  // cannot be used, the server step for a host or port that is not a plain
  // server address.
  std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host, unsigned port,
                                          ConnectFailure& failure) override;
};

}  // namespace platform
