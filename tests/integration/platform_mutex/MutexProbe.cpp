// A process of the program's own kind for the tests of the named mutexes:
//   mutex-probe create NAME   prints "created", "already-exists" or "failed";
//                             when created, holds the name until its standard
//                             input ends (or it is killed)
//   mutex-probe check NAME    prints "exists", "not-found" or "failed"
// It uses the system's folders, as the program does, whatever its environment.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/mutex/OfdLockMutexes.h"

namespace {

const char* CreateResultText(platform::MutexCreateResult result) {
  switch (result) {
    case platform::MutexCreateResult::Created: return "created";
    case platform::MutexCreateResult::AlreadyExists: return "already-exists";
    case platform::MutexCreateResult::Failed: break;
  }
  return "failed";
}

const char* OpenResultText(platform::MutexOpenResult result) {
  switch (result) {
    case platform::MutexOpenResult::Exists: return "exists";
    case platform::MutexOpenResult::NotFound: return "not-found";
    case platform::MutexOpenResult::Failed: break;
  }
  return "failed";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: mutex-probe create|check NAME\n", stderr);
    return 2;
  }
  const std::string_view action = argv[1];
  platform::OfdLockMutexes mutexes;
  if (action == "check") {
    std::printf("%s\n", OpenResultText(mutexes.Open(argv[2])));
    return 0;
  }
  if (action != "create") {
    std::fputs("mutex-probe: the action is create or check\n", stderr);
    return 2;
  }
  const platform::MutexCreateResult result = mutexes.Create(argv[2]);
  std::printf("%s\n", CreateResultText(result));
  std::fflush(stdout);
  if (result == platform::MutexCreateResult::Created) {
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
  }
  return 0;
}
