/*
 * Checks LogindSession against a missing bus, a bus that hangs and a private bus with a fake
 * logind on it. An environment variable leads the session to the bus of each test, so the
 * machine's own logind is not asked. The tests compare the exact problem texts, and several also
 * count the open descriptors before and after the calls. In the fixture the bus comes first, then
 * the variable, then the fake logind, and they go in reverse order.
 */
#include "platform/session/LogindSession.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tests/integration/platform_session/FakeLogind.h"
#include "tests/integration/platform_session/PrivateSystemBus.h"
#include "tests/integration/platform_session/SocketFolder.h"
#include "tests/unit/platform_discovery/ScopedEnvironmentVariable.h"

namespace {

using namespace std::chrono_literals;
using platform::LogindSession;
using sdi::testing::ScopedEnvironmentVariable;
using session_test::FakeLogind;
using session_test::FakeLogindBehaviour;
using session_test::InhibitCall;
using session_test::PrivateSystemBus;
using session_test::SocketFolder;

constexpr const char* kBusVariable = "DBUS_SYSTEM_BUS_ADDRESS";
// An upper limit for events that are expected to come; a passing test goes on as soon as they do.
constexpr auto kEventDeadline = 5s;

// Open descriptors of this process: a connection left open shows here.
long OpenDescriptorCount() {
  long count = 0;
  // The iteration's own descriptor is counted as well, the same way each time, so two counts can
  // still be compared.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

enum class Call { Inhibit, Reboot };

// Makes the call; the problem text on failure, nothing when it succeeded.
std::optional<std::string> FailureOf(LogindSession& session, Call call) {
  std::string problem;
  // The inhibitor is compared with null and destroyed at the end of the expression, so a
  // successful call here holds no lock afterwards.
  const bool succeeded = call == Call::Inhibit
                             ? session.InhibitShutdown("Firmware updater", "Writing firmware", problem) != nullptr
                             : session.Reboot(problem);
  // Kept apart from an empty text: a failure that gave no reason still differs from a success.
  if (succeeded) return std::nullopt;
  return problem;
}

// A socket that takes connections into its backlog and never looks at them:
// a system bus that hangs.
class SilentListener {
 public:
  explicit SilentListener(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure is zeroed and one byte is held back, so the path stays zero-terminated; a
    // longer one would be cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The kernel completes a connection as long as the backlog has room, even though accept is
    // never called. A client therefore connects and then waits for a reply in vain.
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(fd_, 8) == 0;
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  bool Ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = false;
};

// ---- Without a working bus (no dbus-daemon needed) ----

TEST(LogindSessionWithoutBus, MissingBusSocketFailsBothCallsAtOnceAndLeavesNothingOpen) {
  const SocketFolder folder;
  ASSERT_TRUE(folder.Ok());
  // Declared after the folder, so the variable is restored before the folder goes.
  const ScopedEnvironmentVariable bus(kBusVariable, "unix:path=" + folder.File("missing_socket"));
  LogindSession session;
  // Counted once everything is set up, so a difference at the end comes from the calls themselves.
  const long openBefore = OpenDescriptorCount();

  EXPECT_EQ(FailureOf(session, Call::Inhibit), "no system bus: No such file or directory");
  EXPECT_EQ(FailureOf(session, Call::Reboot), "no system bus: No such file or directory");
  EXPECT_EQ(OpenDescriptorCount(), openBefore);
}

TEST(LogindSessionWithoutBus, HungBusFailsAtTheTimeoutAndLeavesNothingOpen) {
  const SocketFolder folder;
  ASSERT_TRUE(folder.Ok());
  const SilentListener hungBus(folder.File("hung_socket"));
  ASSERT_TRUE(hungBus.Ok());
  const ScopedEnvironmentVariable bus(kBusVariable, "unix:path=" + folder.File("hung_socket"));
  // A short limit keeps the test quick. The same number appears in the expected texts below, so
  // the two must change together.
  LogindSession session(200ms);
  const long openBefore = OpenDescriptorCount();

  // The text blames the bus, not logind: the connection itself never became usable. A logind that
  // stays silent on a working bus gets a different sentence in the failure cases further down.
  EXPECT_EQ(FailureOf(session, Call::Inhibit),
            "the system bus did not answer within 200 ms (asked for the inhibitor)");
  EXPECT_EQ(FailureOf(session, Call::Reboot), "the system bus did not answer within 200 ms (asked for the restart)");
  EXPECT_EQ(OpenDescriptorCount(), openBefore);
}

// ---- On a private bus with a fake logind ----

class LogindSessionOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp, like a failed ASSERT there, keeps the test body from running, so the bodies
    // can rely on a working bus.
    if (!PrivateSystemBus::DaemonInstalled()) GTEST_SKIP() << "dbus-daemon is not installed";
    bus_.emplace();
    ASSERT_TRUE(bus_->Ok()) << bus_->Error();
    address_.emplace(kBusVariable, bus_->Address());
  }

  // Not called by SetUp, so a test can also run on a bus without logind. The returned reference is
  // to the fixture's member and holds until a further call replaces it.
  FakeLogind& StartLogind(FakeLogindBehaviour behaviour = {}) {
    logind_.emplace(bus_->Address(), std::move(behaviour));
    EXPECT_TRUE(logind_->Ok()) << logind_->Error();
    return *logind_;
  }

  std::optional<PrivateSystemBus> bus_;
  // Points the client at the private bus while the fixture lives and is restored before that bus
  // stops.
  std::optional<ScopedEnvironmentVariable> address_;
  std::optional<FakeLogind> logind_;  // last: stopped before the bus goes
};

TEST_F(LogindSessionOnPrivateBus, InhibitorHoldsTheLockUntilDestroyedEvenAfterTheSession) {
  const FakeLogind& logind = StartLogind();
  // Declared outside the block so that it survives the session, which ends with the block.
  std::unique_ptr<platform::ShutdownInhibitor> inhibitor;
  {
    LogindSession session;
    std::string problem;
    inhibitor = session.InhibitShutdown("Firmware updater", "Writing firmware", problem);
    ASSERT_NE(inhibitor, nullptr) << problem;
    EXPECT_EQ(problem, "");
  }
  // Zero milliseconds look at the pipe without waiting. The grant with index 0 exists by now,
  // because the fake stores it before it replies, so false here means the lock is held.
  EXPECT_FALSE(logind.WaitForRelease(0, 0ms)) << "released while the inhibitor lives";

  inhibitor.reset();
  EXPECT_TRUE(logind.WaitForRelease(0, kEventDeadline));
}

TEST_F(LogindSessionOnPrivateBus, InhibitAsksToBlockShutdownAndSleepWithTheTextsUnchanged) {
  const FakeLogind& logind = StartLogind();
  LogindSession session;
  std::string problem;
  // Accents, quotation marks and the ellipsis take several bytes each in UTF-8, so a conversion on
  // the way would show in the comparison.
  const auto inhibitor = session.InhibitShutdown("Mise à jour « imprimante »", "Écriture du micrologiciel…", problem);
  ASSERT_NE(inhibitor, nullptr) << problem;

  // No wait is needed: the fake records a call before it answers, and the answer has already come.
  const auto calls = logind.InhibitCalls();
  ASSERT_EQ(calls.size(), 1u);
  // Two things to block, joined by a colon into one argument.
  EXPECT_EQ(calls[0].what, "shutdown:sleep");
  EXPECT_EQ(calls[0].who, "Mise à jour « imprimante »");
  EXPECT_EQ(calls[0].why, "Écriture du micrologiciel…");
  EXPECT_EQ(calls[0].mode, "block");
}

TEST_F(LogindSessionOnPrivateBus, RebootAsksLogindWithoutInteraction) {
  const FakeLogind& logind = StartLogind();
  LogindSession session;
  const long openBefore = OpenDescriptorCount();

  EXPECT_EQ(FailureOf(session, Call::Reboot), std::nullopt);
  // Compares the whole list, so it proves both that exactly one call came and that its argument
  // was false.
  EXPECT_EQ(logind.RebootCalls(), std::vector<bool>{false});
  EXPECT_EQ(OpenDescriptorCount(), openBefore);
}

TEST_F(LogindSessionOnPrivateBus, TextThatIsNotUtf8FailsBeforeAnythingIsSent) {
  const FakeLogind& logind = StartLogind();
  LogindSession session;
  std::string problem;

  // The byte C3 opens a two-byte UTF-8 character and needs a second byte from 80 to BF; 28 is a
  // plain "(", so the text is invalid.
  EXPECT_EQ(session.InhibitShutdown("Firmware updater", "bad \xC3\x28 text", problem), nullptr);
  EXPECT_EQ(problem, "could not build the call to logind for the inhibitor: Invalid argument");
  EXPECT_TRUE(logind.InhibitCalls().empty());
}

// One way a call can fail: what logind does, which call is made and the exact text expected.
struct FailureCase {
  const char* name;
  std::optional<FakeLogindBehaviour::Answer> logind;  // nothing: no logind on the bus
  Call call;
  const char* problem;
};

// Lets GoogleTest show a case by its name in messages instead of dumping its bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class LogindSessionFailures : public LogindSessionOnPrivateBus, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LogindSessionFailures, FailWithASentenceAndLeaveNothingOpen) {
  const FailureCase& failure = GetParam();
  // Without a logind nobody owns the name, and the bus daemon itself answers with an error.
  if (failure.logind) {
    // The two error texts matter for Refuse alone; with Ignore no reply is sent at all.
    StartLogind({.answer = *failure.logind,
                 .errorName = "org.freedesktop.login1.OperationInProgress",
                 .errorMessage = "There's already a shutdown or sleep operation in progress"});
  }
  LogindSession session(300ms);
  const long openBefore = OpenDescriptorCount();

  // A call that unexpectedly succeeds yields no text and so fails this comparison too.
  EXPECT_EQ(FailureOf(session, failure.call), failure.problem);
  EXPECT_EQ(OpenDescriptorCount(), openBefore);
  // Shows that the failure came from logind's behaviour: a call that never arrived could otherwise
  // time out with the expected text.
  if (logind_) {
    EXPECT_TRUE(logind_->WaitForCalls(1, kEventDeadline)) << "the call did not reach logind";
  }
}

using Answer = FakeLogindBehaviour::Answer;

// The empty first argument leaves out the prefix of the suite's name. The function at the end
// names each test after its case, so the names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    , LogindSessionFailures,
    ::testing::Values(
        FailureCase{"RefusedInhibitor", Answer::Refuse, Call::Inhibit,
                    "logind refused the inhibitor: org.freedesktop.login1.OperationInProgress: There's already a "
                    "shutdown or sleep operation in progress"},
        FailureCase{"RefusedRestart", Answer::Refuse, Call::Reboot,
                    "logind refused the restart: org.freedesktop.login1.OperationInProgress: There's already a "
                    "shutdown or sleep operation in progress"},
        FailureCase{"UnansweredInhibitor", Answer::Ignore, Call::Inhibit,
                    "logind did not answer within 300 ms (asked for the inhibitor)"},
        FailureCase{"UnansweredRestart", Answer::Ignore, Call::Reboot,
                    "logind did not answer within 300 ms (asked for the restart)"},
        FailureCase{"InhibitorWithoutLogind", std::nullopt, Call::Inhibit,
                    "logind is not on the system bus: org.freedesktop.DBus.Error.ServiceUnknown: The name "
                    "org.freedesktop.login1 was not provided by any .service files"},
        FailureCase{"RestartWithoutLogind", std::nullopt, Call::Reboot,
                    "logind is not on the system bus: org.freedesktop.DBus.Error.ServiceUnknown: The name "
                    "org.freedesktop.login1 was not provided by any .service files"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
