/*
 * Opens a pseudo-terminal pair, wraps the slave in two stdio streams and drives the master through
 * raw reads and writes. The constructor stops at the first step that fails and leaves the later
 * members at their defaults, which Ok() then reports. Reading gathers output in one growing
 * transcript, and a mark in it moves past each text found, so successive waits match in order.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

PseudoTerminal::PseudoTerminal() {
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0) return;
  if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) return;
  char name[128];
  if (::ptsname_r(masterFd_, name, sizeof name) != 0) return;
  slaveName_ = name;
  const int slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd < 0) return;
  // Output as written: no LF to CR LF, so the transcript holds the
  // program's own line ends.
  termios settings{};
  if (::tcgetattr(slaveFd, &settings) == 0) {
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ::tcsetattr(slaveFd, TCSANOW, &settings);
  }
  // Each stream gets a descriptor of its own, so closing one leaves the other usable.
  // F_DUPFD_CLOEXEC keeps the close-on-exec flag, which plain dup would clear.
  const int outFd = ::fcntl(slaveFd, F_DUPFD_CLOEXEC, 0);
  in_ = ::fdopen(slaveFd, "r");
  if (in_ == nullptr) ::close(slaveFd);
  if (outFd >= 0) {
    out_ = ::fdopen(outFd, "w");
    if (out_ == nullptr) ::close(outFd);
  }
  // Unbuffered, so printed text reaches the master at once, without a flush.
  if (out_ != nullptr) std::setvbuf(out_, nullptr, _IONBF, 0);
}

bool PseudoTerminal::Resize(unsigned short columns, unsigned short rows) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = rows;
  return masterFd_ >= 0 && ::ioctl(masterFd_, TIOCSWINSZ, &size) == 0;
}

PseudoTerminal::~PseudoTerminal() {
  if (in_ != nullptr) std::fclose(in_);
  if (out_ != nullptr) std::fclose(out_);
  if (masterFd_ >= 0) ::close(masterFd_);
}

bool PseudoTerminal::Type(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(masterFd_, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool PseudoTerminal::WaitFor(const std::string& text, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Searched before reading, as one read may bring several prompts: with "ab> cd> " held, the
    // first wait sets consumed_ to 4 and the second matches there without polling.
    const std::size_t found = transcript_.find(text, consumed_);
    if (found != std::string::npos) {
      consumed_ = found + text.size();
      return true;
    }
    // Recomputed each round, so trickling output cannot extend the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd poller{masterFd_, POLLIN, 0};
    const int ready = ::poll(&poller, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(masterFd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    transcript_.append(buffer, static_cast<std::size_t>(got));
  }
}
