#include "platform/qt/QtEventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

namespace platform {

void PumpQtEvents(unsigned maxMilliseconds) {
  if (QCoreApplication::instance() == nullptr) return;
  if (maxMilliseconds == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } else {
    // The timer's own event ends the wait when nothing else comes first.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(static_cast<int>(std::min<unsigned>(maxMilliseconds, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  // Outside a Qt event loop, objects deleted later go here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void InstallQtEventPump(SystemMessageLoop& loop) { loop.SetEventPump(PumpQtEvents, WakeQtEventPump); }

void WakeQtEventPump() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread())) {
    dispatcher->wakeUp();
  }
}

}  // namespace platform
