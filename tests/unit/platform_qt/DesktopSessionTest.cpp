// The desktop session's requests reach the program's windows.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <vector>

#include "QtTestSupport.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace {

using platform::Message;
using platform::MessageType;

// Session events are sent to the Qt application directly, and a recording window on a virtual loop
// shows what the UI object forwards. A commit request becomes QueryEndSession and a quit event
// becomes EndSession. Both the signal and the event are handled before the sending call returns,
// so the tests can look at the record at once. The UI object is declared last, so it goes before
// the loop it works on.
class DesktopSessionTest : public ::testing::Test {
 protected:
  std::vector<Message> heard;
  bool refuse = false;
  platform::VirtualMessageLoop loop;
  const platform::WindowId window = loop.RegisterWindow([this](const Message& message) {
    heard.push_back(message);
    return !(message.type == MessageType::QueryEndSession && refuse);
  });
  platform::QtUi ui{loop};
};

TEST_F(DesktopSessionTest, TheSessionManagersQuestionGoesToEveryWindow) {
  auto* manager = qApp->findChild<QSessionManager*>();
  ASSERT_NE(manager, nullptr);
  // The question must reach the window and the loop's queue whether or not the window refuses.
  for (bool refusing : {true, false}) {
    refuse = refusing;
    heard.clear();
    Q_EMIT qApp->commitDataRequest(*manager);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, MessageType::QueryEndSession);
    EXPECT_EQ(heard[0].window, window);
    // A loop that waits without a window hears it too.
    EXPECT_EQ(loop.GetMessage().type, MessageType::QueryEndSession);
  }
}

TEST_F(DesktopSessionTest, TheSessionsEndIsBroadcastAndQtDoesNotQuit) {
  bool aboutToQuit = false;
  const auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { aboutToQuit = true; });
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  // The lambda refers to a local variable, so the connection must not outlive this test.
  QObject::disconnect(connection);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, MessageType::EndSession);
  EXPECT_TRUE(heard[0].flag);
  EXPECT_FALSE(aboutToQuit);
}

TEST(DesktopSessionWithoutUiTest, NothingIsForwardedOnceTheUiIsGone) {
  std::vector<Message> heard;
  platform::VirtualMessageLoop loop;
  loop.RegisterWindow([&](const Message& message) {
    heard.push_back(message);
    return true;
  });
  { platform::QtUi ui(loop); }
  // The UI object is already destroyed here, while the application and the loop live on, so
  // anything heard would come from a connection or filter left behind.
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  Q_EMIT qApp->commitDataRequest(*qApp->findChild<QSessionManager*>());
  EXPECT_TRUE(heard.empty());
}

}  // namespace
