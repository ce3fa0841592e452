#include "activation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace tarven::activation {

QString launchToken() {
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

void activate(QWidget& window, const QString& token) {
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    if (token.isEmpty()) {
        QApplication::alert(&window);
        window.activateWindow();
        return;
    }
    // Qt's Wayland shell activates with the token it finds in XDG_ACTIVATION_TOKEN and takes
    // it out again; the variable is cleared here too, for the shells that do not.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    window.activateWindow();
    if (QWindow* handle = window.windowHandle()) {
        handle->requestActivate();
    }
    if (wayland) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
}

}  // namespace tarven::activation
