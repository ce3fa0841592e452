#include "app/desktop_entry.h"

#include <array>
#include <utility>

#include "app/app_shortcuts.h"

namespace tarven {

std::string_view desktopIconName(std::string_view systemImageName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 1> names{{
        {"arrow.right.square", "go-next"},
    }};
    for (const auto& [system, desktop] : names) {
        if (system == systemImageName) {
            return desktop;
        }
    }
    return "application-x-executable";
}

namespace {

// A program path as the Exec key takes it: quoted when it holds a reserved character, with
// the quoting rules of the desktop entry specification and the string escapes on top.
std::string execArgument(std::string_view path) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    if (path.find_first_of(reserved) == std::string_view::npos) {
        return std::string(path);
    }
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += "\\\\";  // a backslash, itself escaped for the string value
            if (c == '\\') {
                quoted += "\\\\";
                continue;
            }
        }
        quoted += c;
    }
    return quoted + "\"";
}

// The file name of a path: the window class the program's windows carry.
std::string_view baseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string mainDesktopEntry(std::string_view applicationName, std::string_view iconName,
                             std::string_view executable) {
    const auto shortcuts = TarvenShortcuts::appShortcuts();
    std::string actions;
    std::string keywords;
    std::string actionGroups;
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        const AppShortcut& shortcut = shortcuts[i];
        const std::string id = "shortcut-" + std::to_string(i + 1);
        actions += id + ";";
        for (const AppShortcutPhrase& phrase : shortcut.phrases) {
            keywords += phrase.with(applicationName) + ";";
        }
        actionGroups += "\n[Desktop Action " + id + "]\n";
        actionGroups += "Name=" + std::string(shortcut.shortTitle) + "\n";
        actionGroups += "Icon=" + std::string(desktopIconName(shortcut.systemImageName)) + "\n";
        actionGroups += "Exec=" + execArgument(executable) + "\n";
    }
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=" + std::string(applicationName) + "\n";
    entry += "GenericName=" + std::string(app_texts::genericName) + "\n";
    entry += "Comment=" + std::string(ReviewHandoffIntent::description) + "\n";
    entry += "Exec=" + execArgument(executable) + "\n";
    entry += "Icon=" + std::string(iconName) + "\n";
    entry += "Terminal=false\n";
    entry += "Categories=Utility;TextTools;\n";
    entry += "Keywords=" + keywords + "\n";
    entry += "StartupNotify=true\n";
    entry += "StartupWMClass=" + std::string(baseName(executable)) + "\n";
    entry += "Actions=" + actions + "\n";
    return entry + actionGroups;
}

std::string shareDesktopEntry(std::string_view name, std::string_view iconName,
                              std::string_view executable) {
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=" + std::string(name) + "\n";
    entry += "Comment=" + std::string(app_texts::shareEntryComment) + "\n";
    entry += "Exec=" + execArgument(executable) + " --selection\n";
    entry += "Icon=" + std::string(iconName) + "\n";
    entry += "Terminal=false\n";
    entry += "StartupNotify=true\n";
    entry += "Categories=Utility;TextTools;\n";
    // Hidden from menus: it is meant for a keyboard shortcut. Delete this line in a copy under
    // ~/.local/share/applications to list it.
    entry += "NoDisplay=true\n";
    return entry;
}

}  // namespace tarven
