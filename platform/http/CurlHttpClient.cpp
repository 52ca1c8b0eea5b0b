#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <system_error>

#include "platform/http/CurlHttpConnection.h"
#include "platform/http/CurlServerAddress.h"

namespace platform {
namespace {

// Once per process, whichever thread comes first; a second caller waits
// until the first one's set-up is done (libcurl here is built thread-safe).
CURLcode InitialiseCurlOnce() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

// The set-up thread is created with every signal blocked, and keeps that
// mask: the program's signals always reach its own threads.
std::thread StartSetUpThread() {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread thread;
  try {
    thread = std::thread([] { InitialiseCurlOnce(); });
  } catch (const std::system_error&) {
    // No thread: the first Connect sets libcurl up.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace

CurlHttpClient::CurlHttpClient() : setUp_(StartSetUpThread()) {}

CurlHttpClient::~CurlHttpClient() {
  if (setUp_.joinable()) setUp_.join();
}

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
