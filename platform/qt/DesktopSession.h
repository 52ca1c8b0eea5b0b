#pragma once
// The desktop session's requests, passed on to the program's windows through
// the message loop: the session manager's question whether the session may
// end (a window that refuses cancels the logout or shutdown), and its order
// to end (QEvent::Quit from the session manager), which every window hears
// as the end of the session.
#include <QObject>

#include "platform/loop/MessageLoop.h"

class QSessionManager;

namespace platform {

class DesktopSession : public QObject {
 public:
  // Connects to the running QGuiApplication; does nothing without one.
  explicit DesktopSession(MessageLoop& loop);

  // Asks every window; cancels the session's end when one refuses. Returns
  // the windows' answer.
  bool AnswerCommitDataRequest(QSessionManager& manager);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MessageLoop& loop_;
};

}  // namespace platform
