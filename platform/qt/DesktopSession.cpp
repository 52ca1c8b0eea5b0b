#include "platform/qt/DesktopSession.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

namespace platform {

DesktopSession::DesktopSession(MessageLoop& loop) : loop_(loop) {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr) return;
  connect(application, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager& manager) { AnswerCommitDataRequest(manager); }, Qt::DirectConnection);
  application->installEventFilter(this);
}

bool DesktopSession::AnswerCommitDataRequest(QSessionManager& manager) {
  const bool mayEnd = loop_.BroadcastQueryEndSession();
  if (!mayEnd) {
    // The refusal needs the session manager's leave to interact; without
    // it, cancelling is still asked for.
    manager.allowsInteraction();
    manager.cancel();
  }
  return mayEnd;
}

bool DesktopSession::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
    // The session ends now. The windows hear it; the program's own logic,
    // not Qt, decides what to close.
    loop_.BroadcastEndSession(true);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
