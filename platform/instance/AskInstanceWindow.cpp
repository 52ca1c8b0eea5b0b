/*
 * Finds the socket of the copy that holds a name and runs one request over it. WindowEndpointPath
 * derives the socket's path from the name's lock file; AskToRaiseWindow connects there, checks the
 * peer's user, sends one line and reads one line back. A failure at any of these steps ends as
 * NoAnswer, so None is left for a peer that really replied.
 */
#include "platform/instance/AskInstanceWindow.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/system/UniqueFd.h"

namespace platform {
namespace {

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kEndpointSuffix = ".window";

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  // A passed deadline becomes 0, which makes poll return at once instead of waiting forever as a
  // negative value would; the upper bound keeps the cast within int.
  return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

bool SendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

std::string WindowEndpointPath(const LockPlaces& places, uid_t uid, std::string_view name) {
  std::string file = LockFileName("", name);
  // A name no longer than the suffix has nothing before ".lock", and the replace below relies on
  // the suffix being there.
  if (file.size() <= kLockSuffix.size()) return {};
  file.replace(file.size() - kLockSuffix.size(), kLockSuffix.size(), kEndpointSuffix);
  const CheckedDirectory folder = OpenUserLockDirectory(places, uid, false);
  if (folder.check != DirectoryCheck::Usable) return {};
  return folder.path + "/" + file;
}

WindowAnswer AskToRaiseWindow(const std::string& path, uid_t uid, const std::string& title,
                              std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating null, which the copy below includes.
  if (path.empty() || path.size() >= sizeof address.sun_path) return WindowAnswer::NoAnswer;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return WindowAnswer::NoAnswer;
  }
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // The check comes before the title is sent, so another user's process never receives it.
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials ||
      credentials.uid != uid) {
    return WindowAnswer::NoAnswer;
  }
  std::string request(kRaiseRequest);
  request += title;
  // A line break inside the title would end the request early, so this runs before the real one is
  // appended.
  std::replace(request.begin(), request.end(), '\n', ' ');
  // Cutting to 4095 bytes leaves one for the line break, so the whole line fits the 4096 that the
  // other side takes.
  if (request.size() >= kLongestRequest) request.resize(kLongestRequest - 1);
  request += '\n';
  if (!SendAll(fd.Get(), request)) return WindowAnswer::NoAnswer;

  std::string answer;
  char buffer[64];
  while (answer.find('\n') == std::string::npos && answer.size() < sizeof buffer) {
    pollfd ready{fd.Get(), POLLIN, 0};
    // The time left is worked out anew in each round, so an interrupted or partial read does not
    // extend the wait.
    const int polled = ::poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return WindowAnswer::NoAnswer;
    const ssize_t got = ::recv(fd.Get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return WindowAnswer::NoAnswer;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  // The match is exact: bytes after the line break make the reply count as NoAnswer.
  if (answer == kFoundAnswer) return WindowAnswer::Found;
  if (answer == kNoneAnswer) return WindowAnswer::None;
  return WindowAnswer::NoAnswer;
}

}  // namespace platform
