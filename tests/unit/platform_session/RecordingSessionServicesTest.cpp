#include "tests/support/platform/session/RecordingSessionServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::RecordingSessionServices;

TEST(RecordingSessionServices, CountsInhibitorsWhileTheyLiveEvenPastTheServices) {
  std::unique_ptr<platform::ShutdownInhibitor> outliving;
  {
    RecordingSessionServices session;
    std::string problem;
    auto first = session.InhibitShutdown("updater", "firmware", problem);
    outliving = session.InhibitShutdown("updater", "localization", problem);
    EXPECT_EQ(session.InhibitorsHeld(), 2);

    EXPECT_TRUE(session.Reboot(problem));
    // Letting go of one inhibitor between two reboots shows that each record keeps its own count,
    // 2 and then 1, not a shared live one.
    first.reset();
    EXPECT_TRUE(session.Reboot(problem));
    EXPECT_EQ(session.InhibitorsHeld(), 1);

    ASSERT_EQ(session.rebootRequests.size(), 2u);
    EXPECT_EQ(session.rebootRequests[0].inhibitorsHeld, 2);
    EXPECT_EQ(session.rebootRequests[1].inhibitorsHeld, 1);
    EXPECT_EQ(problem, "");
  }
  // Runs after the session is destroyed, so the inhibitor must not depend on the session object
  // for its count.
  outliving.reset();  // the count it updates is still there
}

TEST(RecordingSessionServices, FailsOnRequestAndStillRecordsTheCall) {
  RecordingSessionServices session;
  session.inhibitFailure = "logind is not on the system bus";
  session.rebootFailure = "logind refused the restart";
  std::string inhibitProblem;
  std::string rebootProblem;

  EXPECT_EQ(session.InhibitShutdown("updater", "firmware", inhibitProblem), nullptr);
  EXPECT_FALSE(session.Reboot(rebootProblem));

  EXPECT_EQ(inhibitProblem, "logind is not on the system bus");
  EXPECT_EQ(rebootProblem, "logind refused the restart");
  EXPECT_EQ(session.InhibitorsHeld(), 0);
  ASSERT_EQ(session.inhibitRequests.size(), 1u);
  EXPECT_EQ(session.inhibitRequests[0].who, "updater");
  EXPECT_EQ(session.inhibitRequests[0].why, "firmware");
  EXPECT_FALSE(session.inhibitRequests[0].granted);
  ASSERT_EQ(session.rebootRequests.size(), 1u);
  EXPECT_FALSE(session.rebootRequests[0].granted);
}

}  // namespace
