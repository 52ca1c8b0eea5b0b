/*
 * Finds a visible top-level window by its title and brings it forward, with the search done on the
 * GUI thread. Another thread queues the search there and waits for the result through a promise
 * and future.
 */
#include "platform/qt/RaiseTopLevelWindow.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <future>
#include <memory>

namespace platform {
namespace {

bool RaiseOnGuiThread(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || widget->windowTitle() != title) continue;
    if (widget->isMinimized()) widget->showNormal();
    widget->raise();
    widget->activateWindow();
    return true;
  }
  return false;
}

}  // namespace

bool RaiseTopLevelWindow(const std::string& title, std::chrono::milliseconds limit) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return false;
  const QString wanted = QString::fromStdString(title);
  // Queuing from the GUI thread itself would block the very thread that has to run the search,
  // until the limit passed.
  if (QThread::currentThread() == application->thread()) return RaiseOnGuiThread(wanted);
  // Shared with the queued call, which may run after the caller has given up: the window can still
  // be raised after false was returned.
  auto raised = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = raised->get_future();
  const bool posted = QMetaObject::invokeMethod(
      application, [raised, wanted] { raised->set_value(RaiseOnGuiThread(wanted)); }, Qt::QueuedConnection);
  if (!posted || answer.wait_for(limit) != std::future_status::ready) return false;
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return false;  // the application went before it looked
  }
}

}  // namespace platform
