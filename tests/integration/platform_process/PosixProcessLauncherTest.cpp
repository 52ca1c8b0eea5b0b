// The process launcher with a real child: where the program is found, what
// it receives (arguments, environment, descriptors), and that it is reaped.
#include "platform/process/PosixProcessLauncher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gmock/gmock.h>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/process/ScopedVariable.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Starts real children through the launcher and checks what they received and which copy of a
// program was chosen. Each test places copies of the probe in folders below a root of its own,
// sets PROBE_MARK in its own environment so that the child inherits it, and calls Start, which
// gives 0 or an errno value. The child leaves its findings in the mark file, and WaitForMark polls
// for that file and parses it into this struct. PROBE_MARK and PATH therefore have to be set
// before Start.
struct Mark {
  long pid = 0;
  std::vector<std::string> arguments;
  std::string environment;
  std::vector<int> descriptors;
};

class PosixProcessLauncherTest : public ::testing::Test {
 protected:
  PosixProcessLauncherTest() {
    // The process id keeps parallel runs apart, and the counter keeps apart the fixtures of one
    // run.
    root = fs::path(::testing::TempDir()) / ("launcher-" + std::to_string(::getpid()) + "-" + std::to_string(Count()++));
    for (const char* name : {"program", "path-one", "path-two", "current"}) fs::create_directories(root / name);
    mark = (root / "mark").string();
  }
  ~PosixProcessLauncherTest() override { fs::remove_all(root); }

  static int& Count() {
    static int count = 0;
    return count;
  }

  // A copy of the probe under the name in the folder; it writes "which" into
  // the environment value it reports, through a wrapper argument.
  std::string Probe(const std::string& folder, const std::string& name, fs::perms permissions = fs::perms::owner_all) {
    const fs::path file = root / folder / name;
    fs::copy_file(PROCESS_PROBE, file, fs::copy_options::overwrite_existing);
    // The mode is set on the copy alone, so a test can take away the execute bits without touching
    // the built probe.
    fs::permissions(file, permissions);
    return file.string();
  }

  // Waits for the child's mark (the child renames it into place when done).
  std::optional<Mark> WaitForMark() const {
    // Gives up after 1000 waits of 10 ms, about ten seconds.
    for (int i = 0; i < 1000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(mark)) return std::nullopt;
    Mark result;
    std::ifstream in(mark);
    for (std::string line; std::getline(in, line);) {
      // Splits at the first "=" only, so "arg=a=b" gives the key "arg" and the value "a=b".
      const std::string key = line.substr(0, line.find('='));
      const std::string value = line.substr(line.find('=') + 1);
      if (key == "pid") result.pid = std::stol(value);
      if (key == "arg") result.arguments.push_back(value);
      if (key == "env") result.environment = value;
      if (key == "fd") result.descriptors.push_back(std::stoi(value));
    }
    return result;
  }

  // True once the process has gone entirely: neither running nor a zombie.
  static bool Gone(long pid) {
    // A zombie keeps its /proc entry until its parent has waited for it, so the entry vanishing
    // shows that the child was reaped.
    for (int i = 0; i < 1000; ++i) {
      if (!fs::exists("/proc/" + std::to_string(pid))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Ends in a slash because the tests append a file name to it directly.
  std::string Folder(const std::string& name) const { return (root / name).string() + "/"; }

  fs::path root;
  std::string mark;
  platform::PosixProcessLauncher launcher;
  // A default outside the root: a probe started by a test that does not set PROBE_MARK itself
  // cannot create the mark that WaitForMark looks for.
  ScopedVariable markVariable{"PROBE_MARK", (fs::path(::testing::TempDir()) / "unused").string()};
};

TEST_F(PosixProcessLauncherTest, ChildGetsArgumentsEnvironmentAndNoOtherDescriptorsAndIsReaped) {
  ScopedVariable markTo("PROBE_MARK", mark);
  ScopedVariable value("PROBE_VALUE", "from the caller");
  Probe("program", "followup");
  // A descriptor without close-on-exec must still stay with the caller.
  const int open = ::open("/dev/null", O_RDONLY);
  // A number below 3 would pass the check of inherited descriptors further down, and the test
  // would prove nothing.
  ASSERT_GE(open, 3);
  const int started = launcher.Start({"followup", "two words", "-finish", ""}, Folder("program"));
  ::close(open);
  ASSERT_EQ(started, 0);
  const std::optional<Mark> result = WaitForMark();
  ASSERT_TRUE(result);
  EXPECT_THAT(result->arguments, ElementsAre("followup", "two words", "-finish", ""));
  EXPECT_EQ(result->environment, "from the caller");
  for (int descriptor : result->descriptors) EXPECT_LE(descriptor, 2) << "descriptor " << descriptor << " inherited";
  // The child writes its mark before it exits, so it may still be running here; Gone polls for
  // that reason.
  EXPECT_TRUE(Gone(result->pid)) << "the child stayed behind as a zombie";
}

TEST_F(PosixProcessLauncherTest, WhereTheProgramIsFound) {
  ScopedVariable markTo("PROBE_MARK", mark);
  struct Case {
    std::vector<std::string> inFolders;  // folders that hold "followup"
    std::string path;                    // PATH, folders relative to the test's root or as written
    std::string expectedFrom;            // the folder whose copy ran, or "" when none may run
    int expectedCode;
  };
  const std::string one = Folder("path-one");
  const std::string two = Folder("path-two");
  const Case cases[] = {
      {{"program", "path-one"}, one, "program", 0},          // beside the executable first
      {{"path-one", "path-two"}, one + ":" + two, "path-one", 0},
      {{"path-two"}, one + ":" + two, "path-two", 0},
      {{"current"}, ".:" + one, "", ENOENT},                  // the current folder never
      {{"current"}, ":" + one, "", ENOENT},                   // nor an empty PATH entry
      {{"current"}, "current:" + one, "", ENOENT},            // nor a relative one
      {{}, one, "", ENOENT},
  };
  for (const Case& c : cases) {
    // Copies left by the case before would be found in folders that this case means to be empty.
    for (const char* folder : {"program", "path-one", "path-two", "current"}) fs::remove(root / folder / "followup");
    // An old mark would make WaitForMark return at once, even if this case started nothing.
    fs::remove(mark);
    for (const std::string& folder : c.inFolders) Probe(folder, "followup");
    ScopedVariable path("PATH", c.path);
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    // The copy in "current" is now in the current folder, where "." or an empty PATH entry would
    // lead to it.
    fs::current_path(root / "current");
    // Neither 0 nor an errno value, so FindProgram has to set the code on success too.
    int code = -1;
    const std::string found = platform::PosixProcessLauncher::FindProgram("followup", Folder("program"), code);
    const int started = launcher.Start({"followup"}, Folder("program"));
    // Restored before the checks, since the ASSERT below can leave the test early and the fixture
    // then removes the root.
    fs::current_path(previous);
    EXPECT_EQ(started, c.expectedCode) << c.path;
    EXPECT_EQ(code, c.expectedCode) << c.path;
    if (c.expectedFrom.empty()) {
      EXPECT_EQ(found, "") << c.path;
      continue;
    }
    EXPECT_EQ(found, Folder(c.expectedFrom) + "followup") << c.path;
    // Also keeps the cases apart: a child still at work could otherwise leave its mark after the
    // next case has cleared it.
    ASSERT_TRUE(WaitForMark()) << c.path;
  }
}

TEST_F(PosixProcessLauncherTest, ANameWithASlashIsTakenAsItIs) {
  ScopedVariable markTo("PROBE_MARK", mark);
  ScopedVariable path("PATH", Folder("path-one"));
  // A decoy on PATH under the same bare name; it must lose to the path given.
  Probe("path-one", "followup");
  const std::string explicitPath = Probe("current", "followup");
  ASSERT_EQ(launcher.Start({explicitPath}, Folder("program")), 0);
  const std::optional<Mark> result = WaitForMark();
  ASSERT_TRUE(result);
  EXPECT_THAT(result->arguments, ElementsAre(explicitPath));

  // Relative to the current folder, as given.
  fs::remove(mark);
  // "current/followup" only exists as seen from the root, so the current folder has to move there
  // for the start.
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  const int started = launcher.Start({"current/followup"}, Folder("program"));
  fs::current_path(previous);
  ASSERT_EQ(started, 0);
  ASSERT_TRUE(WaitForMark());
}

TEST_F(PosixProcessLauncherTest, ProgramsThatCannotRun) {
  ScopedVariable path("PATH", Folder("path-one"));
  // Without execute bits the file is found but may not run, which must give EACCES and not ENOENT,
  // by bare name and by full path alike.
  Probe("path-one", "readonly", fs::perms::owner_read | fs::perms::owner_write);
  // A folder on PATH has execute bits as well, yet must not count as a program.
  fs::create_directories(root / "path-one" / "adirectory");
  struct Case {
    std::vector<std::string> arguments;
    int code;
  };
  const Case cases[] = {
      {{"nosuchprogram"}, ENOENT},
      {{(root / "nosuchfolder" / "program").string()}, ENOENT},
      {{"readonly"}, EACCES},
      {{(root / "path-one" / "readonly").string()}, EACCES},
      {{"adirectory"}, ENOENT},
      {{""}, ENOENT},
      {{}, ENOENT},
  };
  for (const Case& c : cases) {
    // The empty argument list is one of the cases, so the message must not index it blindly.
    EXPECT_EQ(launcher.Start(c.arguments, Folder("program")), c.code) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

TEST_F(PosixProcessLauncherTest, TheApplicationStartsTheFollowUpAndLogsAFailure) {
  ScopedVariable markTo("PROBE_MARK", mark);
  ScopedVariable path("PATH", Folder("path-one"));
  FakePlatform fake;
  // The real launcher takes the place of the fake one, while the other services stay fake.
  fake.services.processes = &launcher;
  // The helper lies beside this path and not on PATH, so the start succeeds only if the
  // application hands its own folder to the launcher.
  fake.system.executablePath = Folder("program") + "downloader";
  Probe("program", "setup helper");
  CDownloaderApp app(fake.services, {"downloader"});
  app.InitInstance();
  // The quotes group words and are dropped: the line becomes the three arguments checked below.
  EXPECT_TRUE(app.DownloaderCreateProcess("\"setup helper\" -finish \"a b\""));
  const std::optional<Mark> result = WaitForMark();
  ASSERT_TRUE(result);
  EXPECT_THAT(result->arguments, ElementsAre("setup helper", "-finish", "a b"));

  EXPECT_FALSE(app.DownloaderCreateProcess("nosuchprogram -x"));
  // The 2 is ENOENT, the launcher's code for a program found nowhere.
  EXPECT_THAT(fake.LogText(), HasSubstr("DownloaderCreateProcess nosuchprogram -x failed (2)\n"));
  app.ExitInstance();
}

}  // namespace
