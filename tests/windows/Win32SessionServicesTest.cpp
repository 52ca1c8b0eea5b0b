// The session services on the real system calls: the hold on sleep and the
// shutdown block reason, and the shutdown privilege. (The restart itself is not tried: it
// would end the test's session.)
#include "platform/win32/Win32SessionServices.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/Win32MessageLoop.h"

namespace platform {
namespace {

TEST(Win32SessionServicesTest, AnInhibitorOnTheSessionWindowComesAndGoes) {
  // (The registered reason cannot be read back here: Wine has no
  // ShutdownBlockReasonQuery.)
  Win32MessageLoop loop;
  ASSERT_NE(loop.SessionWindow(), nullptr);
  Win32SessionServices session(loop.SessionWindow());
  std::string problem;
  for (int round = 0; round < 2; ++round) {
    auto inhibitor = session.InhibitShutdown("Downloader", "Printer firmware update in progress", problem);
    ASSERT_NE(inhibitor, nullptr) << problem;
    EXPECT_EQ(problem, "");
  }
}

TEST(Win32SessionServicesTest, WithoutAWindowOnlyTheMachineIsKeptAwake) {
  Win32SessionServices session(nullptr);
  std::string problem;
  auto inhibitor = session.InhibitShutdown("Downloader", "Printer firmware update in progress", problem);
  EXPECT_NE(inhibitor, nullptr) << problem;
}

TEST(Win32SessionServicesTest, TheShutdownPrivilegeOfAnAdministrator) {
  // Wine's and an administrator's token hold the privilege, disabled.
  EXPECT_TRUE(EnableShutdownPrivilege());
}

}  // namespace
}  // namespace platform
