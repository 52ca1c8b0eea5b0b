#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include "platform/http/CurlHttpConnection.h"
#include "platform/http/CurlServerAddress.h"

namespace platform {
namespace {

CURLcode InitialiseCurlOnce() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

}  // namespace

std::unique_ptr<HttpConnection> CurlHttpClient::Connect(const std::string& userAgent, const std::string& host,
                                                        unsigned port, int& errorCode) {
  errorCode = CURLE_OK;
  if (const CURLcode init = InitialiseCurlOnce(); init != CURLE_OK) {
    errorCode = init;
    return nullptr;
  }
  auto address = CurlServerAddress::FromHostAndPort(host, port);
  if (!address) {
    errorCode = CURLE_URL_MALFORMAT;
    return nullptr;
  }
  CurlEasyHandle handle(curl_easy_init());
  if (!handle) {
    errorCode = CURLE_FAILED_INIT;
    return nullptr;
  }
  return std::make_unique<CurlHttpConnection>(std::move(handle), userAgent, std::move(*address));
}

}  // namespace platform
