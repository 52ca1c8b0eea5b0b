// The log file lives in a folder every user may write to: it is opened only
// when it is a regular file of our own, never through a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/LinuxSystemServices.h"

namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps parallel test processes apart.
    dir = fs::path(::testing::TempDir()) / ("logfile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  platform::LinuxSystemServices system;
};

// Each block closes its file before the next opens it, so the second open has to append to
// existing content instead of truncating it.
TEST_F(LogFileTest, CreatesPrivateFileAndAppends) {
  const fs::path log = dir / "downloader.log";
  {
    auto file = system.OpenLogFile(log.string());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Append("first"));
  }
  {
    auto file = system.OpenLogFile(log.string());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Append("second"));
  }
  EXPECT_EQ(Read(log), "firstsecond");
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, DoesNotFollowAPlantedLink) {
  const fs::path target = dir / "victim";
  std::ofstream(target) << "precious";
  fs::create_symlink(target, dir / "downloader.log");
  EXPECT_FALSE(system.OpenLogFile((dir / "downloader.log").string()));
  // The link's target does not exist. An open that followed the link would create it, which the
  // check for "dangling" would reveal.
  fs::create_symlink(dir / "dangling", dir / "other.log");
  EXPECT_FALSE(system.OpenLogFile((dir / "other.log").string()));
  EXPECT_FALSE(fs::exists(dir / "dangling"));
  EXPECT_EQ(Read(target), "precious");
}

TEST_F(LogFileTest, RefusesWhatIsNotARegularFileOfOurOwn) {
  // Opening a FIFO for writing normally waits for a reader, so a refusal that came too late would
  // hang the test here.
  ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  EXPECT_FALSE(system.OpenLogFile((dir / "fifo.log").string()));
  fs::create_directory(dir / "folder.log");
  EXPECT_FALSE(system.OpenLogFile((dir / "folder.log").string()));
  std::ofstream(dir / "linked") << "x";
  // Both names now share one file with a link count of 2; it is regular and our own, yet refused.
  fs::create_hard_link(dir / "linked", dir / "hard.log");
  EXPECT_FALSE(system.OpenLogFile((dir / "hard.log").string()));

  // A file of another user: checked in a child that gives up root, or here
  // when the tests do not run as root.
  const fs::path foreign = dir / "foreign.log";
  std::ofstream(foreign) << "theirs";
  ::chmod(foreign.c_str(), 0666);
  ::chmod(dir.c_str(), 0777);
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to make a file of another user";
  }
  // Mode 0666 would let the child write to the file, so the file's permissions are not what makes
  // the open fail.
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process no longer has the right to change it.
    if (::setgid(1) != 0 || ::setuid(1) != 0) ::_exit(2);
    // The child reports through its exit code: 0 for refused, 1 for opened, 2 when it could not
    // give up root. _exit ends it without TearDown, which would delete the folder the parent still
    // uses.
    platform::LinuxSystemServices childSystem;
    ::_exit(childSystem.OpenLogFile(foreign.string()) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(foreign), "theirs");
}

}  // namespace
