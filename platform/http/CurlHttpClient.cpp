/*
 * Checks that libcurl is ready and the address is usable, then hands a fresh easy handle and the
 * parsed address to a new connection object; no network traffic happens here, so an unreachable
 * host only shows up in the first Send.
 */
#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include "platform/http/CurlHttpConnection.h"
#include "platform/http/CurlServerAddress.h"

namespace platform {
namespace {

// The local static makes the global initialisation run once, even with concurrent first callers; a
// failure is kept and returned to every later caller, without a retry.
CURLcode InitialiseCurlOnce() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

}  // namespace

std::unique_ptr<HttpConnection> CurlHttpClient::Connect(const std::string& userAgent, const std::string& host,
                                                        unsigned port, ConnectFailure& failure) {
  using Step = ConnectFailure::Step;
  // Clears what an earlier attempt left in the caller's object, since the success path never
  // writes to it again.
  failure = ConnectFailure{};
  const auto fail = [&](Step step, CURLcode code) {
    failure = ConnectFailure{step, code};
    return nullptr;
  };
  if (const CURLcode init = InitialiseCurlOnce(); init != CURLE_OK) return fail(Step::Session, init);
  CurlEasyHandle handle(curl_easy_init());
  if (!handle) return fail(Step::Session, CURLE_FAILED_INIT);
  auto address = CurlServerAddress::FromHostAndPort(host, port);
  if (!address) return fail(Step::Server, CURLE_URL_MALFORMAT);
  return std::make_unique<CurlHttpConnection>(std::move(handle), userAgent, std::move(*address));
}

}  // namespace platform
