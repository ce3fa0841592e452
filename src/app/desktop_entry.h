#pragma once

#include <string>
#include <string_view>

namespace tarven {

// The main app's desktop entry, made from TarvenShortcuts: its name, one desktop action per
// shortcut, and keywords from the shortcuts' phrases; its icon is the one installed under
// `iconName`. `executable` is the installed program's absolute path, so launchers find it
// whatever PATH holds.
std::string mainDesktopEntry(std::string_view applicationName, std::string_view iconName,
                             std::string_view executable);

// The share target's entry, named `name`: runs it on the current selection, hidden from menus.
std::string shareDesktopEntry(std::string_view name, std::string_view iconName,
                              std::string_view executable);

// The freedesktop icon name that stands for a system image name.
std::string_view desktopIconName(std::string_view systemImageName);

}  // namespace tarven
