#pragma once
// What the windows of the dialog templates share: the white background,
// F1, setting a control's text, and showing a window at least at its
// template's size.
#include <QLabel>
#include <QMargins>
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

// Margins given at the leading and trailing edge (the left and right of a
// left-to-right window), swapped for a window that reads from right to left:
// a layout mirrors where its items go, not its own margins.
QMargins LeadingMargins(const QWidget& window, int leading, int top, int trailing, int bottom);

// Shows the window at the template's size, or larger when its contents need
// more room (longer texts, a wider font).
void ShowAtTemplateSize(QWidget& window, const TemplateRect& dialog);

}  // namespace platform
