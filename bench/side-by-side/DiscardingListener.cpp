// The printer's port for the side-by-side runs: accepts one connection after
// the other on ADDRESS:PORT, reads each to its end into a buffer that is
// reused, keeps nothing, and prints one line for each:
//   job BYTES LAST_BYTE_NS
// where LAST_BYTE_NS is CLOCK_MONOTONIC when the last byte was read. It
// prints "listening" once it accepts. Ends on SIGTERM or when its standard
// input closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: discarding-listener ADDRESS PORT\n");
    return 2;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
  if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1 ||
      ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0) {
    std::perror("discarding-listener");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    pollfd waits[2] = {{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (waits[1].revents != 0) return 0;  // the caller has gone
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::uint64_t bytes = 0;
    std::int64_t last = MonotonicNanoseconds();
    for (;;) {
      const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      bytes += static_cast<std::uint64_t>(got);
      last = MonotonicNanoseconds();
    }
    ::close(connection);
    std::printf("job %llu %lld\n", static_cast<unsigned long long>(bytes), static_cast<long long>(last));
    std::fflush(stdout);
  }
}
