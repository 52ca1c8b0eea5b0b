// Named mutexes between processes: who gets a name, what a check sees, and
// that the kernel frees a name however its holder ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/mutex/AbstractSocketMutexes.h"
#include "platform/mutex/FakeNamedMutexes.h"

namespace platform {
namespace {

// A name of this test process alone, so parallel runs do not meet.
std::string UniqueName(const std::string& base) {
  static int counter = 0;
  return "Global\\downloader-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
         "-" + base;
}

// A child process that creates the mutex, reports the result on a pipe and
// then waits to be killed.
class HoldingChild {
 public:
  explicit HoldingChild(const std::string& name) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      AbstractSocketMutexes mutexes;
      const char result = static_cast<char>(mutexes.Create(name));
      (void)!::write(fds[1], &result, 1);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char result = -1;
    if (::read(fds[0], &result, 1) == 1) result_ = static_cast<MutexCreateResult>(result);
    ::close(fds[0]);
  }
  ~HoldingChild() { Kill(); }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  MutexCreateResult Result() const { return result_; }
  // Ends the child without any chance to clean up.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  MutexCreateResult result_ = MutexCreateResult::Failed;
};

TEST(AbstractSocketMutexesTest, SecondProcessFindsTheNameTakenUntilTheHolderIsKilled) {
  const std::string name = UniqueName("FWLOC_MUTEX");
  HoldingChild holder(name);
  ASSERT_EQ(holder.Result(), MutexCreateResult::Created);

  AbstractSocketMutexes mutexes;
  EXPECT_EQ(mutexes.Open(name), MutexOpenResult::Exists);
  EXPECT_EQ(mutexes.Create(name), MutexCreateResult::AlreadyExists);

  holder.Kill();
  EXPECT_EQ(mutexes.Open(name), MutexOpenResult::NotFound);
  EXPECT_EQ(mutexes.Create(name), MutexCreateResult::Created);
  // This process holds it now: a second create and a child both see it taken.
  EXPECT_EQ(mutexes.Create(name), MutexCreateResult::AlreadyExists);
  HoldingChild late(name);
  EXPECT_EQ(late.Result(), MutexCreateResult::AlreadyExists);
}

TEST(AbstractSocketMutexesTest, OpenDoesNotTakeTheName) {
  const std::string name = UniqueName("FWLOC_DNLD_MUTEX");
  AbstractSocketMutexes checker;
  EXPECT_EQ(checker.Open(name), MutexOpenResult::NotFound);
  EXPECT_EQ(checker.Open(name), MutexOpenResult::NotFound);
  HoldingChild holder(name);
  EXPECT_EQ(holder.Result(), MutexCreateResult::Created);
  EXPECT_EQ(checker.Open(name), MutexOpenResult::Exists);
}

TEST(AbstractSocketMutexesTest, NamesAreReleasedWithTheObject) {
  const std::string name = UniqueName("CUSTOMPRN_MUTEX");
  {
    AbstractSocketMutexes mutexes;
    ASSERT_EQ(mutexes.Create(name), MutexCreateResult::Created);
    ASSERT_EQ(mutexes.Create(name + "-other"), MutexCreateResult::Created);
  }
  AbstractSocketMutexes checker;
  EXPECT_EQ(checker.Open(name), MutexOpenResult::NotFound);
  EXPECT_EQ(checker.Open(name + "-other"), MutexOpenResult::NotFound);
}

TEST(AbstractSocketMutexesTest, NamesThatNoAddressCanHoldFail) {
  AbstractSocketMutexes mutexes;
  const std::string longest(107, 'x');  // sun_path less its leading NUL
  for (const std::string& name : {std::string(), longest + "y", std::string("with\0nul", 8)}) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(mutexes.Create(name), MutexCreateResult::Failed);
    EXPECT_EQ(mutexes.Open(name), MutexOpenResult::Failed);
  }
  const std::string prefix = UniqueName("");
  const std::string fits = prefix + longest.substr(prefix.size());
  ASSERT_EQ(fits.size(), 107u);
  EXPECT_EQ(mutexes.Create(fits), MutexCreateResult::Created);
}

TEST(FakeNamedMutexesTest, HeldNamesAndFailureSwitches) {
  FakeNamedMutexes mutexes;
  mutexes.heldElsewhere.insert("Global\\FWLOC_MUTEX");
  EXPECT_EQ(mutexes.Create("Global\\FWLOC_MUTEX"), MutexCreateResult::AlreadyExists);
  EXPECT_EQ(mutexes.Open("Global\\fwloc_mutex"), MutexOpenResult::NotFound);
  EXPECT_EQ(mutexes.Create("CUSTOMPRN_MUTEX"), MutexCreateResult::Created);
  EXPECT_EQ(mutexes.Open("CUSTOMPRN_MUTEX"), MutexOpenResult::Exists);
  EXPECT_EQ(mutexes.Create("CUSTOMPRN_MUTEX"), MutexCreateResult::AlreadyExists);
  mutexes.failCreate = mutexes.failOpen = true;
  EXPECT_EQ(mutexes.Create("OTHER"), MutexCreateResult::Failed);
  EXPECT_EQ(mutexes.Open("OTHER"), MutexOpenResult::Failed);
  EXPECT_EQ(mutexes.createCalls.size(), 4u);
  EXPECT_EQ(mutexes.openCalls.front(), "Global\\fwloc_mutex");
}

}  // namespace
}  // namespace platform
