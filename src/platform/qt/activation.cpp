#include "platform/qt/activation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <string>
#include <string_view>

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

namespace tarven::activation {
namespace {

// Asks the compositor, through xdg-activation, to activate `window` with a token of the
// program's own. With no proof of a user's action behind it, a compositor draws the user's
// attention to the window (sway marks it urgent, GNOME says it is ready) instead of moving
// the focus. Nothing happens where the compositor has no xdg-activation.
void requestAttentionOnWayland(QWindow& window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window));
    if (display == nullptr || surface == nullptr) {
        return;
    }
    struct Session {
        xdg_activation_v1* activation = nullptr;
        std::string token;
    } session;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static constexpr wl_registry_listener registryListener{
        [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
            auto* s = static_cast<Session*>(data);
            if (std::string_view(interface) == xdg_activation_v1_interface.name &&
                s->activation == nullptr) {
                s->activation = static_cast<xdg_activation_v1*>(
                    wl_registry_bind(r, name, &xdg_activation_v1_interface, 1));
            }
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &registryListener, &session);
    wl_display_roundtrip_queue(display, queue);
    if (session.activation != nullptr) {
        xdg_activation_token_v1* request =
            xdg_activation_v1_get_activation_token(session.activation);
        static constexpr xdg_activation_token_v1_listener tokenListener{
            [](void* data, xdg_activation_token_v1*, const char* token) {
                static_cast<Session*>(data)->token = token;
            }};
        xdg_activation_token_v1_add_listener(request, &tokenListener, &session);
        xdg_activation_token_v1_set_surface(request, surface);
        xdg_activation_token_v1_commit(request);
        wl_display_roundtrip_queue(display, queue);
        if (!session.token.empty()) {
            xdg_activation_v1_activate(session.activation, session.token.c_str(), surface);
        }
        xdg_activation_token_v1_destroy(request);
        xdg_activation_v1_destroy(session.activation);
    }
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
}

}  // namespace

QString launchToken() {
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

void activate(QWidget& window, const QString& token) {
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (token.isEmpty()) {
        QApplication::alert(&window);  // X11: the urgency hint
        window.activateWindow();
        if (wayland && window.windowHandle() != nullptr) {
            requestAttentionOnWayland(*window.windowHandle());
        }
        return;
    }
    // Qt's Wayland shell activates with the token it finds in XDG_ACTIVATION_TOKEN and takes
    // it out again; the variable is cleared here too, for the shells that do not.
    if (wayland) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    window.activateWindow();  // the window's requestActivate(), which takes the token
    if (wayland) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
}

}  // namespace tarven::activation
