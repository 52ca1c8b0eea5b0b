#pragma once
// The application's message box on the desktop: the text, the caption, one
// OK button, the program's icon (or the warning icon), laid out from right
// to left when the request says so.
#include <QMessageBox>
#include <QString>
#include <memory>

#include "platform/ui/Ui.h"

namespace platform {

// The text as the box shows it: UTF-8 decoded, every CR dropped (line
// breaks are LF; a CR after an LF belongs to the break).
QString MessageBoxText(const std::string& text);

// The box for a request, not yet shown. Its object name is "messageBox".
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request);

}  // namespace platform
