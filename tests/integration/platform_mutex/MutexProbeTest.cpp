// Named mutexes between separate programs: copies started with different
// environments find the same names, a killed holder lets its name go, and
// another user's names are out of sight.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MutexTestNames.h"
#include "PipedProgram.h"
#include "RunProgram.h"
#include "platform/mutex/OfdLockMutexes.h"

namespace platform {
namespace {

using mutex_test::LockFileRemover;
using mutex_test::UniqueName;

// Changes to the environment a probe starts with.
struct Environment {
  std::map<std::string, std::string> set;
  std::vector<std::string> unset;
};

// One action of a probe that ends by itself (a create that gets the name
// lets it go at once: its standard input is empty).
std::string Probe(const std::string& action, const std::string& name, const Environment& environment) {
  ProgramRun run;
  run.program = MUTEX_PROBE;
  run.arguments = {action, name};
  run.environment = environment.set;
  run.unsetEnvironment = environment.unset;
  const ProgramResult result = RunProgram(run);
  EXPECT_TRUE(result.exited) << result.errors;
  return result.output;
}

// A probe that creates the name and holds it until it is stopped or killed.
class HoldingProbe {
 public:
  HoldingProbe(const std::string& name, const Environment& environment)
      : probe_(MUTEX_PROBE, {"create", name}, environment.set, environment.unset), result_(probe_.Line()) {}

  const std::string& Result() const { return result_; }
  // Ends its input: it lets the name go and exits.
  void Stop() { probe_.Stop(); }
  // Ends it without any chance to clean up.
  void Kill() { probe_.Kill(); }

 private:
  PipedProgram probe_;
  std::string result_;
};

// A private folder for an environment variable to point at.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "mutex-env-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(MutexProbeTest, CopiesWithDifferentEnvironmentsExcludeEachOther) {
  const PrivateFolder a, b;
  struct Case {
    const char* what;
    Environment holder;
    Environment other;
  };
  const Case cases[] = {
      {"different TMPDIR", {{{"TMPDIR", a.Path()}}, {}}, {{{"TMPDIR", b.Path()}}, {}}},
      {"TMPDIR set and unset", {{{"TMPDIR", a.Path()}}, {}}, {{}, {"TMPDIR"}}},
      {"different XDG_RUNTIME_DIR", {{{"XDG_RUNTIME_DIR", a.Path()}}, {}}, {{{"XDG_RUNTIME_DIR", b.Path()}}, {}}},
      {"XDG_RUNTIME_DIR set and unset", {{{"XDG_RUNTIME_DIR", a.Path()}}, {}}, {{}, {"XDG_RUNTIME_DIR"}}},
      {"different HOME, no TMPDIR", {{{"HOME", a.Path()}}, {"TMPDIR"}}, {{{"HOME", b.Path()}}, {"TMPDIR"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = UniqueName("FWLOC_MUTEX");
    const LockFileRemover remover(mutex_test::UserLockFile(name));
    HoldingProbe holder(name, c.holder);
    ASSERT_EQ(holder.Result(), "created");
    EXPECT_EQ(Probe("check", name, c.other), "exists\n");
    EXPECT_EQ(Probe("create", name, c.other), "already-exists\n");
    holder.Stop();
    EXPECT_EQ(Probe("check", name, c.other), "not-found\n");
    EXPECT_EQ(Probe("create", name, c.other), "created\n");
  }
}

TEST(MutexProbeTest, KilledHolderLetsTheNameGo) {
  const std::string name = UniqueName("FWLOC_DNLD_MUTEX");
  const LockFileRemover remover(mutex_test::UserLockFile(name));
  HoldingProbe holder(name, {});
  ASSERT_EQ(holder.Result(), "created");
  EXPECT_EQ(Probe("check", name, {}), "exists\n");
  holder.Kill();
  EXPECT_EQ(Probe("check", name, {}), "not-found\n");
  HoldingProbe next(name, {});
  EXPECT_EQ(next.Result(), "created");
}

// A child of another user that creates a name and holds it until killed.
class OtherUsersHolder {
  // Reports the result of the create on the pipe, then holds the name.
  [[noreturn]] static void HoldUntilKilled(const std::string& name, int report) {
    OfdLockMutexes mutexes;  // of the user the process now runs as
    const char result = static_cast<char>('0' + static_cast<int>(mutexes.Create(name)));
    (void)!::write(report, &result, 1);
    for (;;) ::pause();
  }

 public:
  OtherUsersHolder(uid_t uid, const std::string& name) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(1);
      HoldUntilKilled(name, fds[1]);
    }
    ::close(fds[1]);
    char result = 0;
    if (::read(fds[0], &result, 1) == 1) created_ = result == '0' + static_cast<int>(MutexCreateResult::Created);
    ::close(fds[0]);
  }
  ~OtherUsersHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherUsersHolder(const OtherUsersHolder&) = delete;
  OtherUsersHolder& operator=(const OtherUsersHolder&) = delete;

  bool Created() const { return created_; }

 private:
  pid_t pid_ = -1;
  bool created_ = false;
};

TEST(MutexProbeTest, AnotherUsersNamesAreOutOfSightButMachineWideNamesAreShared) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can start a process of another user";
  constexpr uid_t kNobody = 65534;
  const std::string otherFolder = OpenUserLockDirectory(LockPlaces{}, kNobody, false).path;
  const bool otherFolderExisted = std::filesystem::exists(otherFolder);
  const std::string name = UniqueName("FWLOC_MUTEX");
  const std::string global = UniqueName("FWLOC_MUTEX");
  {
    const LockFileRemover mine(mutex_test::UserLockFile(name));
    const LockFileRemover theirs(mutex_test::UserLockFile(name, kNobody));
    const LockFileRemover shared(mutex_test::SharedLockFile(global));
    const OtherUsersHolder other(kNobody, name);
    ASSERT_TRUE(other.Created());
    const OtherUsersHolder otherGlobal(kNobody, "Global\\" + global);
    ASSERT_TRUE(otherGlobal.Created());

    OfdLockMutexes mutexes;
    EXPECT_EQ(mutexes.Open(name), MutexOpenResult::NotFound);
    EXPECT_EQ(mutexes.Create(name), MutexCreateResult::Created);
    EXPECT_EQ(mutexes.Open("Global\\" + global), MutexOpenResult::Exists);
    EXPECT_EQ(mutexes.Create("Global\\" + global), MutexCreateResult::AlreadyExists);
  }
  std::error_code error;
  if (!otherFolderExisted) std::filesystem::remove_all(otherFolder, error);
}

}  // namespace
}  // namespace platform
