// A copy of the program's own kind for the tests of one update window
// across copies. It uses the lock folders under ROOT (ROOT/<uid>):
//   window-peer ROOT TITLE
// takes "FWLOC_MUTEX" and prints "created", then answers requests (a window
// titled TITLE is there; each raise is printed as "raised <title>") until
// its standard input ends; or, when another copy holds the name, prints
// "exists", asks that copy to raise TITLE and prints "found", "none" or
// "no-answer".
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/instance/AnsweringMutexes.h"
#include "platform/instance/InstanceWindows.h"
#include "platform/mutex/OfdLockMutexes.h"

namespace {

const char* AnswerText(platform::WindowAnswer answer) {
  switch (answer) {
    case platform::WindowAnswer::Found: return "found";
    case platform::WindowAnswer::None: return "none";
    case platform::WindowAnswer::NoAnswer: break;
  }
  return "no-answer";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: window-peer ROOT TITLE\n", stderr);
    return 2;
  }
  platform::LockPlaces places;
  places.runtimeRoot = argv[1];
  places.tempRoot = argv[1];
  const std::string shown = argv[2];
  platform::OfdLockMutexes locks(places, ::geteuid());
  platform::InstanceWindows windows(places, ::geteuid(), "FWLOC_MUTEX", [&shown](const std::string& title) {
    std::printf("raised %s\n", title.c_str());
    std::fflush(stdout);
    return title == shown;
  });
  platform::AnsweringMutexes mutexes(locks, windows);
  switch (mutexes.Create("FWLOC_MUTEX")) {
    case platform::MutexCreateResult::Created:
      std::printf("created\n");
      std::fflush(stdout);
      for (int c = std::getchar(); c != EOF; c = std::getchar()) {
      }
      return 0;
    case platform::MutexCreateResult::AlreadyExists:
      std::printf("exists\n%s\n", AnswerText(windows.AskToRaise(shown)));
      return 0;
    case platform::MutexCreateResult::Failed: break;
  }
  std::printf("failed\n");
  return 1;
}
