/*
 * Holds back SIGTERM, SIGINT and SIGHUP while at least one HeldTerminationSignals object exists,
 * then restores the former handling and raises the noted signal again.
 */
#include "platform/system/HeldTerminationSignals.h"

#include <signal.h>

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, which may portably touch little else than this type.
volatile sig_atomic_t noted = 0;
int holders = 0;
struct sigaction former[kSignals.size()];
bool replaced[kSignals.size()] = {};

void Note(int signal) {
  // The first signal wins: SIGINT followed by SIGTERM is raised later as SIGINT.
  if (noted == 0) noted = signal;
}

}  // namespace

HeldTerminationSignals::HeldTerminationSignals() {
  // Nested objects share one installation; only the first installs and only the last restores.
  if (holders++ > 0) return;
  noted = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    replaced[i] = false;
    if (::sigaction(kSignals[i], nullptr, &former[i]) != 0) continue;
    // Whoever started the program with the signal ignored (nohup) meant it.
    if ((former[i].sa_flags & SA_SIGINFO) == 0 && former[i].sa_handler == SIG_IGN) continue;
    struct sigaction note {};
    note.sa_handler = Note;
    sigemptyset(&note.sa_mask);
    // Calls under way go on: the writer looks at the note between pieces.
    note.sa_flags = SA_RESTART;
    // Only signals marked here are restored, so an ignored one is never touched.
    replaced[i] = ::sigaction(kSignals[i], &note, nullptr) == 0;
  }
}

HeldTerminationSignals::~HeldTerminationSignals() {
  if (--holders > 0) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (replaced[i]) ::sigaction(kSignals[i], &former[i], nullptr);
    replaced[i] = false;
  }
  // Raised only after the former handling is back; under Note it would merely be noted again.
  const int signal = noted;
  noted = 0;
  if (signal != 0) ::raise(signal);
}

int HeldTerminationSignals::Noted() { return noted; }

std::string HeldTerminationSignals::NotedName() {
  const int signal = noted;
  if (signal == 0) return {};
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

}  // namespace platform
