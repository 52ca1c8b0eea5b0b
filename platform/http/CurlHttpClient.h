#pragma once
// HTTP to the printer's embedded web server through libcurl's blocking easy
// interface. Each connection owns one easy handle, so the TCP connection to
// the printer is kept alive between its requests.
#include <thread>

#include "platform/http/HttpClient.h"

namespace platform {

class CurlHttpClient : public HttpClient {
 public:
  // Starts libcurl's one-time set-up on a thread of its own: its TLS library
  // reads its configuration files, which takes longer than anything else
  // before the first request. The program meanwhile reads its manifest, its
  // store and the spooler's queues; the first Connect waits for the set-up
  // only if it is not done yet. Where no thread can be started, the first
  // Connect does the set-up itself.
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  // The failure's code is a CURLcode: the session step fails when libcurl
  // cannot be used, the server step for a host or port that is not a plain
  // server address.
  std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host, unsigned port,
                                          ConnectFailure& failure) override;

 private:
  std::thread setUp_;
};

}  // namespace platform
