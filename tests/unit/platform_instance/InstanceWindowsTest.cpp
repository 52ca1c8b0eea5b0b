// One update window across copies of the program, within one test process:
// the endpoint of the name's holder with a recording window raiser, asked
// over its real socket in a private lock folder.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "LockTestFolder.h"
#include "platform/instance/AnsweringMutexes.h"
#include "platform/instance/AskInstanceWindow.h"
#include "platform/instance/InstanceWindowEndpoint.h"
#include "platform/instance/InstanceWindows.h"
#include "platform/instance/InstanceWindowsUi.h"
#include "tests/support/platform/mutex/FakeNamedMutexes.h"
#include "tests/support/platform/ui/ScriptedUi.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using lock_test::LockTestFolder;

// An endpoint listens on a socket in the user's folder and passes each requested title to a
// callback; AskToRaiseWindow turns the callback's result into Found or None, and gives NoAnswer
// when no acceptable holder replies. Most tests drive these two directly. The last one puts
// InstanceWindows on top, which starts answering once AnsweringMutexes has created the mutex of
// its name. The titles recorded by the callback show which requests got through to it.
constexpr char kTitle[] = "Corvane Printer Update";
constexpr auto kLimit = std::chrono::seconds(2);

// The windows of "this copy": raising records the title and finds only
// the update window.
struct RecordingWindows {
  // The callback adds to raised while the test is waiting for the answer, so both sides take this
  // lock.
  std::mutex guard;
  std::vector<std::string> raised;
  // The callback keeps a pointer to this object, which must outlive every endpoint using it. The
  // fixture owns the object and the endpoints are locals of the tests, so they go first.
  InstanceWindowEndpoint::RaiseWindow Raiser() {
    return [this](const std::string& title) {
      const std::lock_guard<std::mutex> lock(guard);
      raised.push_back(title);
      return title == kTitle;
    };
  }
  std::vector<std::string> Raised() {
    const std::lock_guard<std::mutex> lock(guard);
    return raised;
  }
};

class InstanceWindowsTest : public ::testing::Test {
 protected:
  InstanceWindowsTest() {
    places.runtimeRoot = folder.Folder("run", 0755);
    places.tempRoot = folder.Folder("tmp", 0755);
    // The user's folder is named by the uid under the runtime root, for example run/1000, and is
    // open to its owner only.
    userFolder = folder.Folder("run/" + std::to_string(uid), 0700);
  }

  std::string EndpointPath() const { return WindowEndpointPath(places, uid, "FWLOC_MUTEX"); }

  LockTestFolder folder;
  LockPlaces places;
  uid_t uid = ::geteuid();
  std::string userFolder;
  RecordingWindows windows;
};

TEST_F(InstanceWindowsTest, EndpointLivesBesideTheLockFile) {
  EXPECT_EQ(EndpointPath(), userFolder + "/FWLOC_MUTEX.window");
  // The slash is escaped, so the name stays a single file name in the user's folder.
  EXPECT_EQ(WindowEndpointPath(places, uid, "a/b"), userFolder + "/a%2Fb.window");
  EXPECT_EQ(WindowEndpointPath(places, uid, ""), "");
  // With neither root present there is no place for a socket, and the path is empty, as it is for
  // an empty name.
  LockPlaces nowhere = places;
  nowhere.runtimeRoot = folder.At("missing");
  nowhere.tempRoot = folder.At("missing");
  EXPECT_EQ(WindowEndpointPath(nowhere, uid, "FWLOC_MUTEX"), "");
}

TEST_F(InstanceWindowsTest, HolderRaisesItsWindowAndSaysWhetherItHadOne) {
  InstanceWindowEndpoint endpoint(EndpointPath(), uid, windows.Raiser());
  ASSERT_TRUE(endpoint.Listening());
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid, kTitle, kLimit), WindowAnswer::Found);
  // None means that the holder replied but raised no such window; NoAnswer would mean that nobody
  // replied.
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid, "Another title", kLimit), WindowAnswer::None);
  // The line break reaches the callback as a blank, as the last recorded title shows.
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid, "two\nlines", kLimit), WindowAnswer::None);
  EXPECT_THAT(windows.Raised(), ElementsAre(kTitle, "Another title", "two lines"));
}

TEST_F(InstanceWindowsTest, ConsoleCopyAnswersNone) {
  InstanceWindowEndpoint endpoint(EndpointPath(), uid, [](const std::string&) { return false; });
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid, kTitle, kLimit), WindowAnswer::None);
}

TEST_F(InstanceWindowsTest, AnotherUsersRequestGetsNoAnswer) {
  // The endpoint serves a user the asking process is not.
  InstanceWindowEndpoint endpoint(EndpointPath(), uid + 1, windows.Raiser());
  ASSERT_TRUE(endpoint.Listening());
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid + 1, kTitle, kLimit), WindowAnswer::NoAnswer);
  EXPECT_THAT(windows.Raised(), IsEmpty());
}

TEST_F(InstanceWindowsTest, EndpointOfAnotherUserIsNotAsked) {
  InstanceWindowEndpoint endpoint(EndpointPath(), uid, windows.Raiser());
  // The process behind the socket is not of the user the asker expects.
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid + 1, kTitle, kLimit), WindowAnswer::NoAnswer);
  EXPECT_THAT(windows.Raised(), IsEmpty());
}

TEST_F(InstanceWindowsTest, NobodyListening) {
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid, kTitle, kLimit), WindowAnswer::NoAnswer);
  // An empty path is what WindowEndpointPath gives when there is no usable folder or name.
  EXPECT_EQ(AskToRaiseWindow("", uid, kTitle, kLimit), WindowAnswer::NoAnswer);
  // Another 200 characters make the path too long for a Unix socket address, which holds 108 bytes
  // on Linux.
  EXPECT_EQ(AskToRaiseWindow(userFolder + "/" + std::string(200, 'x'), uid, kTitle, kLimit), WindowAnswer::NoAnswer);
}

TEST_F(InstanceWindowsTest, DeadHoldersSocketIsReplacedAndOwnSocketRemoved) {
  {
    InstanceWindowEndpoint first(EndpointPath(), uid, windows.Raiser());
    ASSERT_TRUE(first.Listening());
  }
  struct stat info {};
  EXPECT_NE(::lstat(EndpointPath().c_str(), &info), 0);  // gone with its endpoint

  // A socket left behind by a holder that was killed.
  auto stale = std::make_unique<InstanceWindowEndpoint>(EndpointPath(), uid, windows.Raiser());
  // The first object still exists while this one takes over the path, so its cleanup below runs
  // with the new socket already in place.
  InstanceWindowEndpoint second(EndpointPath(), uid, windows.Raiser());
  ASSERT_TRUE(second.Listening());
  stale.reset();  // the old one must not take the new socket with it
  EXPECT_EQ(AskToRaiseWindow(EndpointPath(), uid, kTitle, kLimit), WindowAnswer::Found);
}

TEST_F(InstanceWindowsTest, SomethingElseAtThePathIsLeftAlone) {
  // An ordinary file at the path is neither removed nor overwritten; the endpoint simply does not
  // listen.
  std::ofstream(EndpointPath()) << "not a socket";
  InstanceWindowEndpoint endpoint(EndpointPath(), uid, windows.Raiser());
  EXPECT_FALSE(endpoint.Listening());
  std::ifstream kept(EndpointPath());
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "not a socket");
}

TEST_F(InstanceWindowsTest, TakingTheNameStartsAnswering) {
  InstanceWindows instance(places, uid, "FWLOC_MUTEX", windows.Raiser());
  FakeNamedMutexes held;
  AnsweringMutexes mutexes(held, instance);
  // The name has not been taken yet, so there is no endpoint to ask.
  EXPECT_EQ(instance.AskToRaise(kTitle), WindowAnswer::NoAnswer);

  // Another name is created as usual but does not start the answering.
  EXPECT_EQ(mutexes.Create("CUSTOMPRN_MUTEX"), MutexCreateResult::Created);
  EXPECT_FALSE(instance.Answering());
  // The name matches despite its "Global\" prefix.
  EXPECT_EQ(mutexes.Create("Global\\FWLOC_MUTEX"), MutexCreateResult::Created);
  EXPECT_TRUE(instance.Answering());
  EXPECT_EQ(mutexes.Open("FWLOC_MUTEX"), held.Open("FWLOC_MUTEX"));

  // A second copy: the name is taken, so it asks through its UI.
  InstanceWindows second(places, uid, "FWLOC_MUTEX", [](const std::string&) { return false; });
  AnsweringMutexes secondMutexes(held, second);
  // Both copies share held, so the name is already taken here, and a copy that did not create it
  // must not answer.
  EXPECT_EQ(secondMutexes.Create("Global\\FWLOC_MUTEX"), MutexCreateResult::AlreadyExists);
  EXPECT_FALSE(second.Answering());
  ScriptedUi scripted;
  InstanceWindowsUi ui(scripted, second);
  // The second copy's own callback returns false for every title, so true can only have come from
  // the first copy.
  EXPECT_TRUE(ui.BringWindowToForeground(kTitle));
  EXPECT_FALSE(ui.BringWindowToForeground("Another title"));
  // A None from the holder is final too: the wrapped UI is not asked to search for either title.
  EXPECT_THAT(scripted.windowSearches, IsEmpty());
  EXPECT_THAT(windows.Raised(), ElementsAre(kTitle, "Another title"));
}

}  // namespace
}  // namespace platform
