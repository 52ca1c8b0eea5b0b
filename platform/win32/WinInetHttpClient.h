#pragma once
// HTTP to the printer's embedded web server through the Windows Internet
// client (WinINet), used synchronously. Each connection owns its session and
// its connection handle; every request gets a request handle of its own.
#include "platform/http/HttpClient.h"

namespace platform {

class WinInetHttpClient : public HttpClient {
 public:
  // The failure's code is the system's: the session step fails when
  // InternetOpen does, the server step for a port outside 1 to 65535, a
  // host the client cannot take, or a failed InternetConnect.
  std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host, unsigned port,
                                          ConnectFailure& failure) override;
};

}  // namespace platform
