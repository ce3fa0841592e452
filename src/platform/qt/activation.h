#pragma once

#include <QString>

class QWidget;

// Bringing a window to the front when another start of the program asks for it.
namespace tarven::activation {

// The activation token the launcher gave this process: XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID on X11; empty when there is none. Read only: the program's own first
// window still completes the launch with it, and what the program starts never gets it.
QString launchToken();

// Raises and activates `window` with `token`, as the desktop allows: on Wayland through
// xdg-activation, on X11 through the window manager. Without a token the window asks for the
// user's attention instead, since a compositor refuses activation without one.
void activate(QWidget& window, const QString& token);

}  // namespace tarven::activation
