// One update window across copies, between real processes: the copy that
// holds the name answers a second copy over its socket, and a holder that
// was killed leaves nothing that stops the next one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PipedProgram.h"
#include "RunProgram.h"

namespace {

constexpr char kTitle[] = "Corvane Printer Update";

// A private lock root with the user's folder in it.
class LockRoot {
 public:
  LockRoot() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "window-peer-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    const std::string user = path_ + "/" + std::to_string(::geteuid());
    ::mkdir(user.c_str(), 0700);
    ::chmod(user.c_str(), 0700);
  }
  ~LockRoot() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  LockRoot(const LockRoot&) = delete;
  LockRoot& operator=(const LockRoot&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A second copy: what it printed.
std::string Ask(const std::string& root, const std::string& title) {
  ProgramRun run;
  run.program = WINDOW_PEER;
  run.arguments = {root, title};
  run.deadline = std::chrono::seconds(20);
  const ProgramResult result = RunProgram(run);
  EXPECT_TRUE(result.exited) << result.errors;
  return result.output;
}

TEST(WindowPeerTest, SecondCopyHasTheFirstOnesWindowRaised) {
  const LockRoot root;
  PipedProgram first(WINDOW_PEER, {root.Path(), kTitle});
  ASSERT_EQ(first.Line(), "created");
  EXPECT_EQ(Ask(root.Path(), kTitle), "exists\nfound\n");
  EXPECT_EQ(first.Line(), std::string("raised ") + kTitle);
  EXPECT_EQ(Ask(root.Path(), "Another window"), "exists\nnone\n");
  EXPECT_EQ(first.Line(), "raised Another window");
}

TEST(WindowPeerTest, KilledHolderLeavesNoAnswerAndTheNextHolderAnswers) {
  const LockRoot root;
  {
    PipedProgram first(WINDOW_PEER, {root.Path(), kTitle});
    ASSERT_EQ(first.Line(), "created");
    first.Kill();
  }
  // Its socket is still there, but nobody holds the name or answers.
  struct stat info {};
  const std::string socket = root.Path() + "/" + std::to_string(::geteuid()) + "/FWLOC_MUTEX.window";
  EXPECT_EQ(::lstat(socket.c_str(), &info), 0);
  PipedProgram next(WINDOW_PEER, {root.Path(), kTitle});
  ASSERT_EQ(next.Line(), "created");
  EXPECT_EQ(Ask(root.Path(), kTitle), "exists\nfound\n");
}

}  // namespace
