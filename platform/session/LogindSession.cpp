/*
 * Turns two session requests into single calls on logind's manager object. Both methods fill a
 * LogindManagerCall, with callTimeout_ as its limit, and hand it to CallLogindManager. The restart
 * needs only to know whether a reply came, while the inhibitor goes on to take the lock descriptor
 * out of the reply and duplicate it, so that the lock outlives the reply. Exceptions stop in these
 * methods and become a null or false result with a sentence in `problem`.
 */
#include "platform/session/LogindSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/session/LogindInhibitor.h"
#include "platform/session/LogindManagerCall.h"

namespace platform {
namespace {

// Writes the sentence without letting an allocation failure escape.
void SetProblem(std::string& problem, const char* text) noexcept {
  try {
    problem = text;
  } catch (...) {
  }
}

}  // namespace

LogindSession::LogindSession(std::chrono::milliseconds callTimeout) : callTimeout_(callTimeout) {}

std::unique_ptr<ShutdownInhibitor> LogindSession::InhibitShutdown(const std::string& who, const std::string& why,
                                                                  std::string& problem) {
  try {
    const LogindManagerCall call{
        .method = "Inhibit",
        .appendArguments =
            [&](const SdBusLibrary& library, sd_bus_message* message) {
              // `who` and `why` are captured by reference, which holds because the call is over
              // before this method returns.
              return library.messageAppend(message, "ssss", "shutdown:sleep", who.c_str(), why.c_str(), "block");
            },
        .request = "the inhibitor",
        .timeout = callTimeout_,
    };
    const SdBusMessagePtr reply = CallLogindManager(call, problem);
    if (!reply) return nullptr;

    const SdBusLibrary* library = LoadSdBusLibrary(problem);  // loaded already: there is a reply
    if (library == nullptr) return nullptr;
    int lockFd = -1;
    const int result = library->messageRead(reply.get(), "h", &lockFd);
    if (result < 0) {
      problem = "logind answered the inhibitor call without a lock descriptor: " + ErrnoText(-result);
      return nullptr;
    }
    // The descriptor belongs to the reply, which goes at the end of this call.
    const int ownFd = ::fcntl(lockFd, F_DUPFD_CLOEXEC, 3);
    // The copy is numbered 3 or higher, so it cannot take the place of a standard stream, and it
    // closes on exec, so a program started meanwhile does not keep the lock held.
    if (ownFd < 0) {
      problem = "could not keep the inhibitor lock: " + ErrnoText(errno);
      return nullptr;
    }
    // Until a LogindInhibitor exists nothing owns the copy, so a failed construction has to close
    // it here. The rethrow leaves the sentence to the outer handlers.
    try {
      return std::make_unique<LogindInhibitor>(ownFd);
    } catch (...) {
      ::close(ownFd);
      throw;
    }
  } catch (const std::bad_alloc&) {
    SetProblem(problem, "could not ask logind for the inhibitor: out of memory");
  } catch (...) {
    SetProblem(problem, "could not ask logind for the inhibitor: unexpected failure");
  }
  return nullptr;
}

bool LogindSession::Reboot(std::string& problem) {
  try {
    const LogindManagerCall call{
        .method = "Reboot",
        .appendArguments = [](const SdBusLibrary& library,
                              sd_bus_message* message) { return library.messageAppend(message, "b", 0); },
        .request = "the restart",
        .timeout = callTimeout_,
    };
    return CallLogindManager(call, problem) != nullptr;
  } catch (const std::bad_alloc&) {
    SetProblem(problem, "could not ask logind for the restart: out of memory");
  } catch (...) {
    SetProblem(problem, "could not ask logind for the restart: unexpected failure");
  }
  return false;
}

}  // namespace platform
