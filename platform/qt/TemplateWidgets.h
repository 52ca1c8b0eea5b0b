#pragma once
// What the windows of the dialog templates share: the white background,
// F1, setting a control's text, and showing a window at least at its
// template's size.
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/qt/DialogTemplates.h"

namespace platform {

// The window and every control in it on white.
void PaintWhite(QWidget& window);

// F1 anywhere in the window calls `help`.
void OnHelpKey(QWidget& window, std::function<void()> help);

// A label as a read-only, multi-line text: plain text from the top left,
// wrapped at words, selectable with the mouse.
void MakeReadOnlyText(QLabel& label);

// The text of a label or a button; other widgets are left alone.
void SetWidgetText(QWidget* widget, const std::string& text);

// Shows the window at the template's size, or larger when its contents need
// more room (longer texts, a wider font).
void ShowAtTemplateSize(QWidget& window, const TemplateRect& dialog);

}  // namespace platform
