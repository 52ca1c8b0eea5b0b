/*
 * Writes the Motif hints property straight to the X server, on the connection that Qt itself uses.
 */
#include "platform/qt/WindowFunctions.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform {
namespace {

// The Motif window manager hints, as window managers read them.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationTitle = 1u << 3;
constexpr char kHintsName[] = "_MOTIF_WM_HINTS";

}  // namespace

void OfferOnlyMoving(QWidget& window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // On a platform other than X11 the interface pointer is null.
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // winId() makes the native window when there is none yet.
  const xcb_window_t id = static_cast<xcb_window_t>(window.winId());
  // The length leaves out the closing zero; the 0 before it has the atom made when it does not
  // exist.
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof kHintsName - 1, kHintsName);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!atom) return;
  // flags, functions, decorations, input mode, status
  const std::array<uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, kFunctionMove,
                                      kDecorationBorder | kDecorationTitle, 0, 0};
  // The five words sent are 3, 4, 10, 0, 0; the size counts 32-bit items, not bytes.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32,
                      static_cast<uint32_t>(hints.size()), hints.data());
  // Requests wait in a buffer until it is flushed.
  xcb_flush(connection);
}

}  // namespace platform
