#include "platform/win32/WinInetHttpClient.h"

#include "platform/win32/InternetHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WinInetHttpConnection.h"

namespace platform {
namespace {

// A host is a name, an IPv4 address or a bracketed IPv6 address: nothing
// that could carry a user, a port or a path to the client.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == '@' || c == '?' || c == '#') return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<HttpConnection> WinInetHttpClient::Connect(const std::string& userAgent, const std::string& host,
                                                           unsigned port, ConnectFailure& failure) {
  using Step = ConnectFailure::Step;
  failure = ConnectFailure{};
  const auto fail = [&](Step step, DWORD code) {
    failure = ConnectFailure{step, static_cast<int>(code)};
    return nullptr;
  };
  // Direct access: no proxy, whatever the system's settings say.
  InternetHandle session(::InternetOpenW(ToWide(userAgent).c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return fail(Step::Session, ::GetLastError());
  if (port == 0 || port > 65535 || !IsPlainHost(host)) return fail(Step::Server, ERROR_INVALID_PARAMETER);
  InternetHandle connection(::InternetConnectW(session.get(), ToWide(host).c_str(), static_cast<INTERNET_PORT>(port),
                                               nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return fail(Step::Server, ::GetLastError());
  return std::make_unique<WinInetHttpConnection>(std::move(session), std::move(connection));
}

}  // namespace platform
