/*
 * Gives windows and labels their common look and works out their size. The functions keep no
 * state; each works on the widget it is given, and SetWidgetText() picks the setter by the
 * widget's actual type. Sizes and margins depend on the window's font and reading direction, so
 * both must be set before the calls that use them.
 */
#include "platform/qt/TemplateWidgets.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "platform/qt/DialogUnits.h"

namespace platform {

void PaintWhite(QWidget& window) {
  QPalette white = window.palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::Base, Qt::white);
  window.setPalette(white);
  window.setAutoFillBackground(true);
}

void OnHelpKey(QWidget& window, std::function<void()> help) {
  // The window is the parent and deletes the shortcut with itself.
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, &window, std::move(help));
}

void MakeReadOnlyText(QLabel& label) {
  label.setTextFormat(Qt::PlainText);
  label.setWordWrap(true);
  label.setAlignment(Qt::AlignLeading | Qt::AlignTop);
  label.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void SetWidgetText(QWidget* widget, const std::string& text) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(QString::fromStdString(text));
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(QString::fromStdString(text));
  }
}

QMargins LeadingMargins(const QWidget& window, int leading, int top, int trailing, int bottom) {
  if (window.layoutDirection() == Qt::RightToLeft) return QMargins(trailing, top, leading, bottom);
  return QMargins(leading, top, trailing, bottom);
}

void ShowAtTemplateSize(QWidget& window, const TemplateRect& dialog) {
  const DialogUnits units(window.font());
  const QSize least = units.Size(dialog.width, dialog.height);
  const int width = std::max(least.width(), window.sizeHint().width());
  int height = std::max(least.height(), window.sizeHint().height());
  // Wrapped text needs more height in a narrower window, and the size hint's height need not fit
  // the width chosen here, so the layout is asked for exactly this width.
  if (window.layout() != nullptr && window.layout()->hasHeightForWidth()) {
    height = std::max(height, window.layout()->totalHeightForWidth(width));
  }
  window.resize(width, height);
  window.show();
}

}  // namespace platform
