/*
 * Builds and checks URLs with libcurl's own URL parser instead of taking strings apart by hand.
 * FromHostAndPort parses a trial base address and keeps the host and port as libcurl reads them
 * back; PageUrl later parses that base plus a page path and compares the result with the kept
 * pair. Both parse through ParseUrl and read single parts through UrlPart.
 */
#include "platform/http/CurlServerAddress.h"

namespace platform {
namespace {

CurlUrlHandle ParseUrl(const std::string& text, CURLUcode& code) {
  CurlUrlHandle url(curl_url());
  if (!url) {
    code = CURLUE_OUT_OF_MEMORY;
    return nullptr;
  }
  // CURLU_PATH_AS_IS keeps libcurl from resolving dot segments, so "/a/../b" stays as written.
  code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_PATH_AS_IS);
  if (code != CURLUE_OK) return nullptr;
  return url;
}

// A part of a parsed URL; empty when the URL has no such part.
std::optional<std::string> UrlPart(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  // curl_url_get hands over an allocated string, so it is copied first and then freed with
  // libcurl's own function.
  curl_free(value);
  return text;
}

bool HasUserInfo(CURLU* url) {
  return UrlPart(url, CURLUPART_USER) || UrlPart(url, CURLUPART_PASSWORD) || UrlPart(url, CURLUPART_OPTIONS);
}

// The request target of a page path: from the server's root, with every
// blank percent-encoded. Anything else that no URL may hold stays, so that
// libcurl refuses it.
std::string RequestTarget(const std::string& path) {
  std::string target = path.starts_with('/') ? "" : "/";
  for (const char c : path) {
    if (c == ' ') {
      target += "%20";
    } else {
      target += c;
    }
  }
  return target;
}

}  // namespace

std::optional<CurlServerAddress> CurlServerAddress::FromHostAndPort(const std::string& host, unsigned port) {
  if (host.empty() || port == 0 || port > 65535) return std::nullopt;
  std::string base = "http://" + host + ":" + std::to_string(port);
  CURLUcode code = CURLUE_OK;
  CurlUrlHandle url = ParseUrl(base + "/", code);
  if (!url) return std::nullopt;
  auto parsedHost = UrlPart(url.get(), CURLUPART_HOST);
  auto parsedPort = UrlPart(url.get(), CURLUPART_PORT);
  if (!parsedHost || parsedPort != std::to_string(port) || UrlPart(url.get(), CURLUPART_PATH) != "/" ||
      HasUserInfo(url.get()) || UrlPart(url.get(), CURLUPART_QUERY) || UrlPart(url.get(), CURLUPART_FRAGMENT)) {
    return std::nullopt;
  }
  return CurlServerAddress(std::move(base), std::move(*parsedHost), std::move(*parsedPort));
}

CurlUrlHandle CurlServerAddress::PageUrl(const std::string& path, std::string& errorText) const {
  CURLUcode code = CURLUE_OK;
  CurlUrlHandle url = ParseUrl(base_ + RequestTarget(path), code);
  if (!url) {
    errorText = curl_url_strerror(code);
    return nullptr;
  }
  // A missing part is an empty optional, which equals no string, so it counts as a mismatch too.
  if (UrlPart(url.get(), CURLUPART_HOST) != host_ || UrlPart(url.get(), CURLUPART_PORT) != port_ ||
      HasUserInfo(url.get())) {
    errorText = "the page path leads away from " + base_;
    return nullptr;
  }
  return url;
}

}  // namespace platform
