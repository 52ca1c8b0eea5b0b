// Named mutexes on lock files within one process: who holds a name, what a
// check sees and leaves behind, where the files go, and which names and
// folders are refused. Other processes: tests/integration/platform_mutex.
#include "platform/mutex/OfdLockMutexes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "LockTestFolder.h"

namespace platform {
namespace {

using lock_test::LockTestFolder;

// Each test builds mutex objects over the same temporary roots and checks both their answers and
// the files they leave. The run root holds no folder for the user, so plain names go to the user's
// own folder under tmp, while names starting with "Global\" go to the lock folder. A name belongs
// to the object that created it, so two objects in one process stand in for two programs. Create
// makes folders and files as needed, Open only looks, and a name is free again when its object is
// destroyed.
class OfdLockMutexesTest : public ::testing::Test {
 protected:
  // The modes matter: tmp and lock must be sticky and writable by all, as the real places are, or
  // the lock folder would be refused.
  OfdLockMutexesTest() {
    folder_.Folder("run", 0755);
    folder_.Folder("tmp", 01777);
    folder_.Folder("lock", 01777);
  }

  // The last value is the owner expected of the shared folder, here the user running the test.
  LockPlaces Places() const { return {folder_.At("run"), folder_.At("tmp"), {folder_.At("lock")}, ::geteuid()}; }
  std::string UserFolder() const { return folder_.At("tmp/corvane-downloader-" + std::to_string(::geteuid())); }
  // With the error code overload a missing folder gives an empty set instead of an exception, so
  // an empty result does not show that the folder exists.
  std::set<std::string> FilesIn(const std::string& path) const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  LockTestFolder folder_;
};

TEST_F(OfdLockMutexesTest, CreatedNameIsHeldUntilTheObjectGoes) {
  OfdLockMutexes checker(Places(), ::geteuid());
  EXPECT_EQ(checker.Open("FWLOC_MUTEX"), MutexOpenResult::NotFound);
  {
    // The inner block limits the holder's life, and its end is what releases both names.
    OfdLockMutexes holder(Places(), ::geteuid());
    EXPECT_EQ(holder.Create("FWLOC_MUTEX"), MutexCreateResult::Created);
    EXPECT_EQ(holder.Create("CUSTOMPRN_MUTEX"), MutexCreateResult::Created);
    EXPECT_EQ(checker.Open("FWLOC_MUTEX"), MutexOpenResult::Exists);
    // Open answers whether the name is held at all, so the holder sees its own name as existing.
    EXPECT_EQ(holder.Open("FWLOC_MUTEX"), MutexOpenResult::Exists);
    // A second create finds the name taken, in this process as in any other.
    EXPECT_EQ(holder.Create("FWLOC_MUTEX"), MutexCreateResult::AlreadyExists);
    EXPECT_EQ(checker.Create("FWLOC_MUTEX"), MutexCreateResult::AlreadyExists);
    // Names are compared exactly.
    EXPECT_EQ(checker.Open("fwloc_mutex"), MutexOpenResult::NotFound);
    // The trailing space is part of the name and is not trimmed.
    EXPECT_EQ(checker.Open("FWLOC_MUTEX "), MutexOpenResult::NotFound);
  }
  EXPECT_EQ(checker.Open("FWLOC_MUTEX"), MutexOpenResult::NotFound);
  EXPECT_EQ(checker.Open("CUSTOMPRN_MUTEX"), MutexOpenResult::NotFound);
  // The checker's refused Create above left no claim behind, so this one starts afresh and gets
  // the name.
  EXPECT_EQ(checker.Create("FWLOC_MUTEX"), MutexCreateResult::Created);
}

TEST_F(OfdLockMutexesTest, CheckMakesNothing) {
  OfdLockMutexes mutexes(Places(), ::geteuid());
  EXPECT_EQ(mutexes.Open("FWLOC_DNLD_MUTEX"), MutexOpenResult::NotFound);
  // Open must answer NotFound without making the user's folder, which does not exist at this
  // point.
  EXPECT_FALSE(std::filesystem::exists(UserFolder()));
  // This Create makes the folder, so the checks below cover the other case: the folder is there
  // but the file is not.
  ASSERT_EQ(mutexes.Create("FWLOC_MUTEX"), MutexCreateResult::Created);
  EXPECT_EQ(mutexes.Open("FWLOC_DNLD_MUTEX"), MutexOpenResult::NotFound);
  EXPECT_EQ(mutexes.Open("Global\\FWLOC_DNLD_MUTEX"), MutexOpenResult::NotFound);
  EXPECT_EQ(FilesIn(UserFolder()), std::set<std::string>{"FWLOC_MUTEX.lock"});
  EXPECT_TRUE(FilesIn(folder_.At("lock")).empty());
}

TEST_F(OfdLockMutexesTest, LockFilesAreTheUsersOwnAndNotInheritedByStartedPrograms) {
  OfdLockMutexes mutexes(Places(), ::geteuid());
  ASSERT_EQ(mutexes.Create("FWLOC_MUTEX"), MutexCreateResult::Created);
  const std::string file = UserFolder() + "/FWLOC_MUTEX.lock";
  struct stat info {};
  ASSERT_EQ(::lstat(file.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // The mask includes the setuid, setgid and sticky bits, so none of these may be set either.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  // The held descriptor is the one open on the file; it closes on exec.
  int found = 0;
  // Each entry here is a link named after a descriptor number and pointing to the open file. An
  // entry that cannot be read gives an empty path, which does not match and is skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) != file) continue;
    ++found;
    EXPECT_TRUE(::fcntl(std::stoi(entry.path().filename().string()), F_GETFD) & FD_CLOEXEC);
  }
  // Exactly one match shows that the loop did check a descriptor and that no second one was left
  // open on the file.
  EXPECT_EQ(found, 1);
}

TEST_F(OfdLockMutexesTest, NamesStayInsideTheFolder) {
  OfdLockMutexes mutexes(Places(), ::geteuid());
  // Path parts, an absolute path and a backslash are all valid names. "Local\" has no special
  // meaning, unlike "Global\", and stays in the file name in encoded form.
  for (const char* name : {"../escape", "..", ".", "a/b", "/abs", "Local\\x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mutexes.Create(name), MutexCreateResult::Created);
    EXPECT_EQ(mutexes.Open(name), MutexOpenResult::Exists);
  }
  EXPECT_EQ(FilesIn(UserFolder()), (std::set<std::string>{"%2E%2E%2Fescape.lock", "%2E%2E.lock", "%2E.lock",
                                                           "a%2Fb.lock", "%2Fabs.lock", "Local%5Cx.lock"}));
  // Cutting off the length of the path up to and including "tmp/" leaves the bare name of the
  // user's folder, the one entry allowed here.
  EXPECT_EQ(FilesIn(folder_.At("tmp")), std::set<std::string>{UserFolder().substr(folder_.At("tmp/").size())});
  // A name such as "../escape" that got out would show up here or in tmp.
  EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::string>{"run", "tmp", "lock"}));
}

TEST_F(OfdLockMutexesTest, GlobalNamesAreMachineWideFilesOpenToAll) {
  OfdLockMutexes mutexes(Places(), ::geteuid());
  ASSERT_EQ(mutexes.Create("Global\\FWLOC_MUTEX"), MutexCreateResult::Created);
  // Not the user's name of the same text.
  EXPECT_EQ(mutexes.Open("FWLOC_MUTEX"), MutexOpenResult::NotFound);
  // Both names have the text FWLOC_MUTEX, but they lie in different folders, so one object can
  // hold both.
  EXPECT_EQ(mutexes.Create("FWLOC_MUTEX"), MutexCreateResult::Created);

  OfdLockMutexes other(Places(), ::geteuid());
  EXPECT_EQ(other.Open("Global\\FWLOC_MUTEX"), MutexOpenResult::Exists);
  EXPECT_EQ(other.Create("Global\\FWLOC_MUTEX"), MutexCreateResult::AlreadyExists);
  // The "Global\" part is cut off before the rest is encoded, so "../x" becomes "%2E%2E%2Fx"
  // behind the file prefix.
  EXPECT_EQ(other.Create("Global\\../x"), MutexCreateResult::Created);

  EXPECT_EQ(FilesIn(folder_.At("lock")),
            (std::set<std::string>{"corvane-downloader-FWLOC_MUTEX.lock", "corvane-downloader-%2E%2E%2Fx.lock"}));
  struct stat info {};
  ASSERT_EQ(::lstat(folder_.At("lock/corvane-downloader-FWLOC_MUTEX.lock").c_str(), &info), 0);
  // Other users must be able to open the file too, so the mode has to be the full 0666. A common
  // umask of 022 would leave 0644 if it applied.
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST_F(OfdLockMutexesTest, RefusedNamesAndPlacesFail) {
  struct Case {
    const char* what;
    std::string name;
    void (*spoil)(const LockTestFolder&);
    const char* cause;  // in FailureText, for the log
  };
  const auto untouched = [](const LockTestFolder&) {};
  const Case cases[] = {
      {"empty name", "", untouched, "the name cannot be a lock file's name"},
      {"empty machine-wide name", "Global\\", untouched, "the name cannot be a lock file's name"},
      {"name too long for a file", std::string(251, 'x'), untouched, "the name cannot be a lock file's name"},
      {"user folder is a link",  "FWLOC_MUTEX",
       [](const LockTestFolder& f) {
         f.Link("tmp/corvane-downloader-" + std::to_string(::geteuid()), f.Folder("elsewhere", 0700));
       }, "is not a folder (or is a symbolic link)"},
      {"user folder open to others", "FWLOC_MUTEX",
       [](const LockTestFolder& f) { f.Folder("tmp/corvane-downloader-" + std::to_string(::geteuid()), 0777); },
       "has the wrong permissions"},
      {"lock file is a link", "FWLOC_MUTEX",
       [](const LockTestFolder& f) {
         const std::string user = "tmp/corvane-downloader-" + std::to_string(::geteuid());
         f.Folder(user, 0700);
         f.Link(user + "/FWLOC_MUTEX.lock", f.File("target"));
       }, "the lock file FWLOC_MUTEX.lock "},
      {"lock file is a folder", "FWLOC_MUTEX",
       [](const LockTestFolder& f) {
         const std::string user = "tmp/corvane-downloader-" + std::to_string(::geteuid());
         f.Folder(user, 0700);
         f.Folder(user + "/FWLOC_MUTEX.lock", 0700);
       }, "the lock file FWLOC_MUTEX.lock "},
      {"no fit shared folder", "Global\\FWLOC_MUTEX", [](const LockTestFolder& f) { ::chmod(f.At("lock").c_str(), 0777); },
       "has the wrong permissions"},
      {"shared lock file is a link", "Global\\FWLOC_MUTEX",
       [](const LockTestFolder& f) { f.Link("lock/corvane-downloader-FWLOC_MUTEX.lock", f.File("target")); }, "the lock file corvane-downloader-FWLOC_MUTEX.lock "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LockTestFolder folder;
    folder.Folder("run", 0755);
    folder.Folder("tmp", 01777);
    folder.Folder("lock", 01777);
    c.spoil(folder);
    OfdLockMutexes mutexes({folder.At("run"), folder.At("tmp"), {folder.At("lock")}, ::geteuid()}, ::geteuid());
    EXPECT_EQ(mutexes.Create(c.name), MutexCreateResult::Failed);
    EXPECT_NE(mutexes.FailureText().find(c.cause), std::string::npos) << mutexes.FailureText();
    EXPECT_EQ(mutexes.Open(c.name), MutexOpenResult::Failed);
    EXPECT_NE(mutexes.FailureText().find(c.cause), std::string::npos) << mutexes.FailureText();
  }
}

}  // namespace
}  // namespace platform
