// Several processes sharing one store: concurrent writers lose nothing, and a
// user who may only read the store can still read it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StoreTestFolder.h"
#include "platform/registry/FileRegistry.h"

namespace platform {
namespace {

using store_test::ReadBytes;
using store_test::StoreTestFolder;
using store_test::WriteBytes;

// Serves as both user and group id when the test runs as root.
constexpr uid_t kNobody = 65534;

// Gives a status as text, so that a child process can send it through a pipe. The switch has no
// default, which lets the compiler warn when a new status is not handled here.
const char* StatusName(RegStatus status) {
  switch (status) {
    case RegStatus::Ok:
      return "Ok";
    case RegStatus::NotFound:
      return "NotFound";
    case RegStatus::AccessDenied:
      return "AccessDenied";
    case RegStatus::StoreUnreadable:
      return "StoreUnreadable";
    case RegStatus::Failed:
      return "Failed";
  }
  return "?";
}

// "V<writer>_<i>": a value name of its own for each write of each writer.
std::string ValueName(int writer, int i) {
  std::string name(1, 'V');
  name.append(std::to_string(writer)).append("_").append(std::to_string(i));
  return name;
}

// Runs the body in a child process as an ordinary user (permission checks do
// not apply to root) and gives back the text it returned.
template <typename Body>
std::string RunAsOrdinaryUser(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group has to change first: once the user id is given up, the process may no longer
    // change its group. A test that does not run as root keeps its own user.
    const bool dropped = ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
    const std::string report = dropped ? body() : std::string("cannot drop privileges");
    (void)!::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  // Reading ends when no write end is open any more, which is why the parent has closed its own.
  // It reads before it waits for the child: a report larger than the pipe holds would otherwise
  // block the child in write and the parent in waitpid.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return report;
}

// Four processes each set 12 values in one shared key, and after each of them a value in a key of
// their own. A writer that saved a text read before another one's change would wipe that change
// out, so the parent looks up all 48 shared values at the end.
TEST(StoreSharingTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 12;
  StoreTestFolder folder;
  WriteBytes(folder.Store(),
             "Windows Registry Editor Version 5.00\r\n\r\n; shared\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared]\r\n\"Keep\"=\"me\"\r\n\r\n");
  std::vector<pid_t> children;
  // Serves as a starting gate and never carries data: a child blocks in read until the last write
  // end is closed. It must exist before the first fork so that each child inherits it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child first closes its own copy of the write end. If it stayed open, the read below
    // would wait forever for an end-of-file that the child itself holds back.
    if (pid == 0) {
      ::close(ready[1]);
      char go;
      (void)!::read(ready[0], &go, 1);  // start together
      // Made after the fork, so the writers share the store on disk and no state in memory.
      FileRegistry registry(folder.Store());
      // The parent learns the outcome from the exit code alone. The &= still makes each call after
      // an earlier failure. Leaving by _exit skips the destructors, so the child does not clean up
      // the folder it shares with the parent.
      bool ok = true;
      const std::string own = "SOFTWARE\\Shared\\Writer" + std::to_string(writer);
      ok &= registry.CreateKey(own, nullptr) == RegStatus::Ok;
      for (int i = 0; i < kValuesEach; ++i) {
        const std::string name = ValueName(writer, i);
        // The name doubles as the text. All writers add to this one key, so their changes fall
        // into the same section of the file.
        ok &= registry.SetString("SOFTWARE\\Shared", name, name) == RegStatus::Ok;
        // Replaces one value again and again between the additions, from 0 up to 11.
        ok &= registry.SetString(own, "Last", std::to_string(i)) == RegStatus::Ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(ready[0]);
  ::close(ready[1]);  // every child reads end-of-file and starts
  for (const pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed";
  }

  // Opened after the last writer has ended, so it sees the final state of the file.
  FileRegistry registry(folder.Store());
  RegValue value;
  EXPECT_EQ(registry.QueryValue("SOFTWARE\\Shared", "Keep", value), RegStatus::Ok);
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = ValueName(writer, i);
      EXPECT_EQ(registry.QueryValue("SOFTWARE\\Shared", name, value), RegStatus::Ok) << name;
    }
    EXPECT_EQ(
        registry.QueryValue("SOFTWARE\\Shared\\Writer" + std::to_string(writer), "Last", value),
        RegStatus::Ok);
  }
  std::vector<std::string> names;
  ASSERT_EQ(registry.EnumSubkeys("SOFTWARE\\Shared", names), RegStatus::Ok);
  // One subkey for each writer: a lost CreateKey would make the count too small, and a section
  // written twice is still one name.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters));
  // Found at 0 means that the file still starts with the header and comment it was given, with its
  // CRLF endings, after all the rewrites.
  EXPECT_EQ(
      ReadBytes(folder.Store()).find("Windows Registry Editor Version 5.00\r\n\r\n; shared\r\n"),
      0u);
}

// A store file the user may only read, in a folder the user may only read
// (0555) or also write (0777): reads and opens work, writes are refused.
class ReadOnlyStoreTest : public ::testing::TestWithParam<mode_t> {};

TEST_P(ReadOnlyStoreTest, ReadsButRefusesWrites) {
  // The folder must be reachable by the unprivileged user the check runs as.
  StoreTestFolder folder("/tmp");
  const std::string contents =
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\n"
      "\"Port\"=\"USB001\"\n";
  WriteBytes(folder.Store(), contents);
  // Takes away write permission from the owner as well, so the test also holds when the child
  // keeps the user that made the file.
  ASSERT_EQ(::chmod(folder.Store().c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder.Path().c_str(), GetParam()), 0);

  // The child works on a copy of the test's memory, so nothing it sets is seen here, and a failed
  // check in it would go unnoticed. It therefore returns its findings as lines of a label, a blank
  // and a result.
  const std::string report = RunAsOrdinaryUser([&] {
    FileRegistry registry(folder.Store());
    std::ostringstream out;
    RegValue value;
    // Starts as true: if CreateKey did not reset it, the line would read "Ok created" or
    // "AccessDenied created" and fail the comparisons below.
    bool created = true;
    out << "query " << StatusName(registry.QueryValue("SOFTWARE\\Corvane\\corvanep", "Port", value))
        << "\n";
    out << "open " << StatusName(registry.OpenKey("SOFTWARE\\Corvane")) << "\n";
    out << "create-existing "
        << StatusName(registry.CreateKey("SOFTWARE\\Corvane\\corvanep", &created))
        << (created ? " created" : "") << "\n";
    out << "create-new "
        << StatusName(registry.CreateKey("SOFTWARE\\Corvane\\corvanep\\New", &created))
        << (created ? " created" : "") << "\n";
    // Taken before SetString is called, so that it is the problem of the refused CreateKey.
    out << "problem " << registry.LastProblem() << "\n";
    out << "set " << StatusName(registry.SetString("SOFTWARE\\Corvane\\corvanep", "Port", "USB002"))
        << "\n";
    return out.str();
  });

  std::map<std::string, std::string> results;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    // Only the first blank separates label and result, so the problem sentence keeps its own
    // blanks: "query Ok" becomes "Ok" under "query".
    const std::size_t blank = line.find(' ');
    results[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  ASSERT_EQ(report.find("cannot drop privileges"), std::string::npos);
  EXPECT_EQ(results["query"], "Ok");
  EXPECT_EQ(results["open"], "Ok");
  // The key is already there, so nothing has to be written and the missing permission does not
  // matter.
  EXPECT_EQ(results["create-existing"], "Ok");
  // With mode 0777 the folder would let the user rename a new file over the store, so the refusal
  // has to come from the permissions of the store file itself.
  EXPECT_EQ(results["create-new"], "AccessDenied");
  EXPECT_EQ(
      results["problem"].rfind("registry store " + folder.Store() + " may not be written: ", 0), 0u)
      << results["problem"];
  EXPECT_EQ(results["set"], "AccessDenied");
  EXPECT_EQ(ReadBytes(folder.Store()), contents);
}

// Named after the folder's mode in octal: Mode0555.
INSTANTIATE_TEST_SUITE_P(FolderModes, ReadOnlyStoreTest, ::testing::Values(0555, 0777), [](const auto& info) {
  std::ostringstream name;
  // std::oct writes no leading zero, so the name supplies it: 0555 prints as 555 and gives
  // Mode0555.
  name << "Mode0" << std::oct << info.param;
  return name.str();
});

}  // namespace
}  // namespace platform
