#include "platform/native_platform.h"

#include <cstdlib>

namespace tarven {

void preferNativeWayland() noexcept {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((asked == nullptr || *asked == '\0') && wayland != nullptr && *wayland != '\0') {
        ::setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
    }
}

}  // namespace tarven
