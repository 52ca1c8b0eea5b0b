#include "platform/process/PosixProcessLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The folders a name without "/" is looked for in, after the program's own:
// those of PATH that are absolute. Empty and relative entries would mean the
// current folder, which is never searched.
std::vector<std::string> SearchFolders() {
  std::string path;
  if (const char* value = std::getenv("PATH")) {
    path = value;
  } else {
    const std::size_t length = ::confstr(_CS_PATH, nullptr, 0);
    if (length > 0) {
      path.resize(length);
      ::confstr(_CS_PATH, path.data(), length);
      path.resize(length - 1);
    }
  }
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(std::move(folder));
    start = end + 1;
  }
  return folders;
}

// 0 when the file is a regular file we may execute; ENOENT when there is no
// such file; EACCES when there is one we may not execute.
int Executable(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return ENOENT;
  return ::access(file.c_str(), X_OK) == 0 ? 0 : EACCES;
}

// A posix_spawn object, initialised and destroyed with its functions.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { ok_ = Init(&object_) == 0; }
  ~SpawnObject() {
    if (ok_) Destroy(&object_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  bool ok() const { return ok_; }
  T* get() { return &object_; }

 private:
  T object_{};
  bool ok_ = false;
};

using SpawnFileActions =
    SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

void Reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string PosixProcessLauncher::FindProgram(const std::string& name, const std::string& programFolder, int& code) {
  code = ENOENT;
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) {
    code = 0;
    return name;
  }
  std::vector<std::string> folders;
  if (!programFolder.empty()) folders.push_back(programFolder);
  for (std::string& folder : SearchFolders()) folders.push_back(std::move(folder));
  for (const std::string& folder : folders) {
    const std::string file = folder.back() == '/' ? folder + name : folder + "/" + name;
    const int found = Executable(file);
    if (found == 0) {
      code = 0;
      return file;
    }
    // A file we may not run is remembered; a later folder may still have one.
    if (found == EACCES) code = EACCES;
  }
  return {};
}

int PosixProcessLauncher::Start(const std::vector<std::string>& arguments, const std::string& programFolder) {
  if (arguments.empty()) return ENOENT;
  int code = 0;
  const std::string program = FindProgram(arguments[0], programFolder, code);
  if (code != 0) return code;

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnFileActions actions;
  SpawnAttributes attributes;
  if (!actions.ok() || !attributes.ok()) return ENOMEM;
  // Descriptors the program holds (its log, its instance locks, connections)
  // stay with the program even when they lack close-on-exec.
  if (const int error = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3); error != 0) return error;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(attributes.get(), &none);
  ::posix_spawnattr_setsigdefault(attributes.get(), &all);
  ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  if (const int error = ::posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
      error != 0) {
    return error;
  }
  try {
    std::thread(Reap, child).detach();
  } catch (const std::system_error&) {
    // Without a thread the child is reaped by whoever inherits it when the
    // program ends; it has been started all the same.
  }
  return 0;
}

}  // namespace platform
