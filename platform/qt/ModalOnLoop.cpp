#include "platform/qt/ModalOnLoop.h"

#include "platform/loop/ModalLoop.h"

namespace platform {

int RunModalOnLoop(QDialog& box, MessageLoop& loop) {
  bool finished = false;
  int result = QDialog::Rejected;
  // A window of the loop stands for the box: the box's end is a message to
  // it, which wakes the loop from its wait.
  const WindowId self = loop.RegisterWindow([&finished](const Message& message) {
    if (message.type == MessageType::Command) finished = true;
    return true;  // the box never stands in the way of the session's end
  });
  const QMetaObject::Connection connection = QObject::connect(&box, &QDialog::finished, [&](int code) {
    result = code;
    loop.PostMessage(Message{MessageType::Command, self, 1, false});
  });

  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  box.raise();
  box.activateWindow();

  RunModalLoopKeepingOthers(loop, finished);

  QObject::disconnect(connection);
  box.hide();
  loop.UnregisterWindow(self);
  return result;
}

}  // namespace platform
