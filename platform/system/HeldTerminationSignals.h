#pragma once
// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP) held
// back while data is being handed to the spooler, so that a job half written
// can be given up and cancelled first: while an object lives, such a signal
// is only noted; when the last one goes, the signals' former handling comes
// back and a signal noted meanwhile is raised again, which ends the program
// as it would have ended. A signal that was being ignored stays ignored.
// One thread (the one that writes) uses the objects. On Windows there is no
// such signal and nothing is held.
#include <string>

namespace platform {

class HeldTerminationSignals {
 public:
  HeldTerminationSignals();
  ~HeldTerminationSignals();
  HeldTerminationSignals(const HeldTerminationSignals&) = delete;
  HeldTerminationSignals& operator=(const HeldTerminationSignals&) = delete;

  // The signal noted since the first object was made, 0 when none.
  static int Noted();
  // Its name ("SIGTERM"), for the log; empty when none was noted.
  static std::string NotedName();
};

#ifdef _WIN32
inline HeldTerminationSignals::HeldTerminationSignals() = default;
inline HeldTerminationSignals::~HeldTerminationSignals() = default;
inline int HeldTerminationSignals::Noted() { return 0; }
inline std::string HeldTerminationSignals::NotedName() { return {}; }
#endif

}  // namespace platform
