#pragma once
// What the window manager offers for a window beyond what Qt's window flags
// say. Qt on X11 lets the window manager close any titled window that has
// no button hint at all; a dialog that must not be closed from its frame
// says so itself.
#include <QWidget>

namespace platform {

// On an X11 display: the window manager may only move the window; its frame
// has a border and a title bar, no close box, menu or size buttons. Elsewhere
// nothing changes. Call when the window is created, before it is shown.
void OfferOnlyMoving(QWidget& window);

}  // namespace platform
