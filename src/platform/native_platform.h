#pragma once

namespace tarven {

// Runs the program natively on Wayland when the session has a Wayland display and no
// platform was asked for, falling back to X11: both programs call it before the toolkit starts.
void preferNativeWayland() noexcept;

}  // namespace tarven
