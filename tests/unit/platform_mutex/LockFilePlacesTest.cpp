// Where lock files live: which folders are fit for them, which one a user's
// names take, and what a name becomes as a file name.
#include "platform/mutex/LockFilePlaces.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "LockTestFolder.h"

namespace platform {
namespace {

using lock_test::LockTestFolder;

// The tests build real folders, files and links in a temporary place and ask the lock-folder
// functions what they make of them. Layout functions put one thing at a given path, so each table
// row can pair a file system state with the expected check, path and open descriptor. The first
// test checks single folders, the next two the choice between candidates for a user's names and
// for shared names. The last one needs no files and checks how a mutex name is encoded as a file
// name.
constexpr uid_t kNobody = 65534;

// The effective user counts here, since it owns whatever the tests create and decides whether
// chown is allowed.
bool RunsAsRoot() { return ::geteuid() == 0; }

// Lays out something at a path of the folder.
using Layout = std::function<void(const LockTestFolder&, const std::string& relative)>;

const Layout kNothing = [](const LockTestFolder&, const std::string&) {};
// The mode is captured by value because the layout runs later, long after this call has returned.
// It is set with chmod, so the umask cannot change what a case asks for.
Layout FolderOfMode(mode_t mode) {
  return [mode](const LockTestFolder& folder, const std::string& relative) { folder.Folder(relative, mode); };
}
const Layout kRegularFile = [](const LockTestFolder& folder, const std::string& relative) { folder.File(relative); };
// A link to a folder of that mode.
Layout LinkToFolderOfMode(mode_t mode) {
  // The target is made next to the link with a mode that would pass by itself, so a refusal can
  // only come from the link.
  return [mode](const LockTestFolder& folder, const std::string& relative) {
    folder.Link(relative, folder.Folder(relative + "-target", mode));
  };
}
// A private folder of another user (only root can give a folder away).
const Layout kOtherUsersFolder = [](const LockTestFolder& folder, const std::string& relative) {
  // The folder is made first and given away afterwards. The chown succeeds only as root, so cases
  // with this layout must set needsRoot.
  const std::string path = folder.Folder(relative, 0700);
  EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
};

// One row of the single-folder test. The text in what is also used as the folder's name, so it
// must be unique within a kind and hold no slash.
struct DirectoryCase {
  const char* what;
  Layout layout;
  DirectoryKind kind;
  bool expectOtherOwner;  // checked for another user than the folder's
  DirectoryCheck expected;
};

// A private folder may give no rights to group or others: 0700 and 0300 pass, 0750 and 0701 do
// not. A shared one must be both sticky and writable by all: 01777 passes, while 0777 lacks the
// sticky bit and 01755 the write rights. Links are refused for either kind, even when their target
// would pass.
TEST(LockFilePlacesTest, FoldersAreCheckedForTypeOwnerAndMode) {
  const DirectoryCase cases[] = {
      {"missing", kNothing, DirectoryKind::Private, false, DirectoryCheck::Missing},
      {"regular file", kRegularFile, DirectoryKind::Private, false, DirectoryCheck::NotADirectory},
      {"link to a private folder", LinkToFolderOfMode(0700), DirectoryKind::Private, false, DirectoryCheck::NotADirectory},
      {"private folder", FolderOfMode(0700), DirectoryKind::Private, false, DirectoryCheck::Usable},
      {"owner may not even read it", FolderOfMode(0300), DirectoryKind::Private, false, DirectoryCheck::Usable},
      {"another user's private folder", FolderOfMode(0700), DirectoryKind::Private, true, DirectoryCheck::WrongOwner},
      {"group may read", FolderOfMode(0750), DirectoryKind::Private, false, DirectoryCheck::WrongMode},
      {"others may pass", FolderOfMode(0701), DirectoryKind::Private, false, DirectoryCheck::WrongMode},
      {"open to all, sticky", FolderOfMode(01777), DirectoryKind::Private, false, DirectoryCheck::WrongMode},
      {"shared folder", FolderOfMode(01777), DirectoryKind::Shared, false, DirectoryCheck::Usable},
      {"shared without sticky bit", FolderOfMode(0777), DirectoryKind::Shared, false, DirectoryCheck::WrongMode},
      {"sticky, not writable by all", FolderOfMode(01755), DirectoryKind::Shared, false, DirectoryCheck::WrongMode},
      {"shared, of another owner", FolderOfMode(01777), DirectoryKind::Shared, true, DirectoryCheck::WrongOwner},
      {"link to a shared folder", LinkToFolderOfMode(01777), DirectoryKind::Shared, false, DirectoryCheck::NotADirectory},
  };
  // All cases share this one folder, which is why each needs a path of its own.
  const LockTestFolder folder;
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string relative = std::string(c.what) + (c.kind == DirectoryKind::Shared ? "-shared" : "");
    c.layout(folder, relative);
    // Instead of giving the folder away, the test asks for a different owner than the real one, so
    // the wrong-owner cases run without root too.
    const uid_t owner = c.expectOtherOwner ? ::geteuid() + 1 : ::geteuid();
    const CheckedDirectory checked = OpenLockDirectory(folder.At(relative), owner, c.kind);
    EXPECT_EQ(checked.check, c.expected);
    // The path is reported for refused folders as well, so a caller can name the one that failed.
    EXPECT_EQ(checked.path, folder.At(relative));
    EXPECT_EQ(checked.fd.Valid(), c.expected == DirectoryCheck::Usable);
  }
}

// One row of the user-folder test: what lies at both candidate places before the call, and which
// one must be chosen. When the runtime folder is not taken, expected describes the temporary one.
struct UserFolderCase {
  const char* what;
  Layout runtime;  // at <runtime root>/<uid>
  Layout temp;     // at <temp root>/corvane-downloader-<uid>
  bool create;
  bool needsRoot;
  bool expectRuntime;  // the runtime folder is taken (else the temporary one)
  DirectoryCheck expected;
  bool expectTempMade;  // the temporary folder exists afterwards, made by the call
};

// Any defect of the runtime folder leads on to the temporary one, which is made only if it is
// missing and create is set. Something unfit already at the temporary path is neither repaired nor
// replaced: the call reports what is wrong with it.
TEST(LockFilePlacesTest, UserFolderIsTheRuntimeFolderElseOneOfTheUsersOwnInTemp) {
  const UserFolderCase cases[] = {
      {"runtime folder private", FolderOfMode(0700), kNothing, true, false, true, DirectoryCheck::Usable, false},
      {"no runtime folder", kNothing, kNothing, true, false, false, DirectoryCheck::Usable, true},
      {"no runtime folder, only a check", kNothing, kNothing, false, false, false, DirectoryCheck::Missing, false},
      {"runtime folder open to others", FolderOfMode(0755), kNothing, true, false, false, DirectoryCheck::Usable,
       true},
      {"runtime folder a link", LinkToFolderOfMode(0700), kNothing, true, false, false, DirectoryCheck::Usable, true},
      {"runtime folder another user's", kOtherUsersFolder, kNothing, true, true, false, DirectoryCheck::Usable,
       true},
      {"temporary folder already made", kNothing, FolderOfMode(0700), false, false, false, DirectoryCheck::Usable,
       false},
      {"temporary folder a link", kNothing, LinkToFolderOfMode(0700), true, false, false, DirectoryCheck::NotADirectory,
       false},
      {"temporary folder open to others", kNothing, FolderOfMode(0755), true, false, false,
       DirectoryCheck::WrongMode, false},
      {"temporary name taken by a file", kNothing, kRegularFile, true, false, false,
       DirectoryCheck::NotADirectory, false},
      {"temporary folder another user's", kNothing, kOtherUsersFolder, true, true, false,
       DirectoryCheck::WrongOwner, false},
  };
  const uid_t uid = ::geteuid();
  const std::string user = std::to_string(uid);
  for (const UserFolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !RunsAsRoot()) continue;  // only root can give a folder to another user
    // Both candidate paths are fixed by the user id, so every case needs a fresh folder.
    const LockTestFolder folder;
    folder.Folder("run", 0755);
    folder.Folder("tmp", 01777);
    c.runtime(folder, "run/" + user);
    c.temp(folder, "tmp/corvane-downloader-" + user);
    // Noted before the call, so that a folder laid out by the case is not mistaken for one made by
    // OpenUserLockDirectory.
    const bool tempExisted = ::access(folder.At("tmp/corvane-downloader-" + user).c_str(), F_OK) == 0;

    const LockPlaces places{folder.At("run"), folder.At("tmp"), {}, 0};
    const CheckedDirectory chosen = OpenUserLockDirectory(places, uid, c.create);
    EXPECT_EQ(chosen.check, c.expected);
    EXPECT_EQ(chosen.path, c.expectRuntime ? folder.At("run/" + user) : folder.At("tmp/corvane-downloader-" + user));
    // Zeroed, so that if lstat fails the type check below fails instead of reading leftover data.
    struct stat info {};
    // lstat looks at the entry itself, so a link is not taken for the folder it points to.
    const bool tempExists = ::lstat(folder.At("tmp/corvane-downloader-" + user).c_str(), &info) == 0;
    EXPECT_EQ(tempExists && !tempExisted, c.expectTempMade);
    if (c.expectTempMade) {
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      // A folder made by the call must pass the private check next time, so it has to be closed to
      // group and others.
      EXPECT_EQ(info.st_mode & 0777, 0700u);
      EXPECT_EQ(info.st_uid, uid);
    }
  }
}

// Candidates are tried in the order given, and an unfit one is skipped whatever its defect. If
// none fits, the result describes the last one tried: with the first missing and the second of
// mode 0755, it is WrongMode with the second path, not Missing.
TEST(LockFilePlacesTest, SharedFolderIsTheFirstStickyOneWritableByAll) {
  struct Case {
    const char* what;
    Layout first;
    Layout second;
    int expectIndex;  // of the folder chosen, or of the last one tried
    DirectoryCheck expected;
  };
  const Case cases[] = {
      {"first fit", FolderOfMode(01777), FolderOfMode(01777), 0, DirectoryCheck::Usable},
      {"first missing", kNothing, FolderOfMode(01777), 1, DirectoryCheck::Usable},
      {"first not sticky", FolderOfMode(0777), FolderOfMode(01777), 1, DirectoryCheck::Usable},
      {"first a link", LinkToFolderOfMode(01777), FolderOfMode(01777), 1, DirectoryCheck::Usable},
      {"neither fit", kNothing, FolderOfMode(0755), 1, DirectoryCheck::WrongMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LockTestFolder folder;
    c.first(folder, "first");
    c.second(folder, "second");
    // The last field is the test's own user, who owns the folders just laid out. The two user
    // roots stay empty because only the shared candidates matter here.
    const LockPlaces places{"", "", {folder.At("first"), folder.At("second")}, ::geteuid()};
    const CheckedDirectory chosen = OpenSharedLockDirectory(places);
    EXPECT_EQ(chosen.check, c.expected);
    EXPECT_EQ(chosen.path, folder.At(c.expectIndex == 0 ? "first" : "second"));
  }
}

// Letters, digits, '-' and '_' stay as they are, and other bytes become '%' with two hex digits.
// Encoding dots and slashes keeps a name from leaving the folder, and encoding '%' itself keeps
// two names from meeting in one file. An empty result means the name is refused.
TEST(LockFilePlacesTest, NamesBecomeFileNamesThatStayInTheFolder) {
  // 250 characters plus the 5 of ".lock" make 255, and one more is refused. The limit applies
  // after encoding: a slash and 249 others are 250 as given, but 252 encoded and 257 with the
  // suffix.
  const std::string longest(255 - 5, 'x');  // with ".lock", as long as a file name may be
  struct Case {
    std::string prefix;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"", "FWLOC_DNLD_MUTEX", "FWLOC_DNLD_MUTEX.lock"},
      {"", "fwloc_dnld_mutex", "fwloc_dnld_mutex.lock"},
      {"", "a-b_c9", "a-b_c9.lock"},
      {"", "..", "%2E%2E.lock"},
      {"", "../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.lock"},
      {"", "Local\\name", "Local%5Cname.lock"},
      {"", "%41", "%2541.lock"},  // not the same file as "A"
      {"", "with space.", "with%20space%2E.lock"},
      {"", "\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9.lock"},
      {"", std::string("nul\0byte", 8), "nul%00byte.lock"},
      {"corvane-downloader-", "FWLOC_MUTEX", "corvane-downloader-FWLOC_MUTEX.lock"},
      {"", longest, longest + ".lock"},
      {"", longest + "x", ""},
      {"", "/" + longest.substr(1), ""},  // short enough as given, too long once encoded
      {"", "", ""},
      {"corvane-downloader-", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty name is refused even with a prefix, which alone would have made a valid file name.
    EXPECT_EQ(LockFileName(c.prefix, c.name), c.expected);
  }
}

}  // namespace
}  // namespace platform
