#pragma once
// One keep-alive connection to the printer's web server: one libcurl easy
// handle, reset and set up anew for every request, so that libcurl's cache of
// open connections carries the TCP connection from one request to the next.
#include <curl/curl.h>

#include <string>

#include "platform/http/CurlHandles.h"
#include "platform/http/CurlServerAddress.h"
#include "platform/http/HttpClient.h"

namespace platform {

class CurlHttpConnection : public HttpConnection {
 public:
  CurlHttpConnection(CurlEasyHandle handle, std::string userAgent, CurlServerAddress server);

  HttpResponse Send(const HttpRequest& request) override;

 private:
  CurlEasyHandle handle_;
  std::string userAgent_;
  CurlServerAddress server_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform
