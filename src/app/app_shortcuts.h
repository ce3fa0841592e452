#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app_texts.h"

namespace tarven {

// What running an intent gives back: nothing, no dialog, no view.
struct IntentResult {};

// Opens TARVEN at its review screen; takes no parameter and touches no data.
struct ReviewHandoffIntent {
    static constexpr std::string_view title = app_texts::intentTitle;
    static constexpr std::string_view description = app_texts::intentDescription;
    static constexpr bool openAppWhenRun = true;

    // Does no work and never fails; opening the app is the launcher's business.
    [[nodiscard]] IntentResult perform() const noexcept { return {}; }
};

// A spoken or typed phrase: a literal followed by the application's name.
struct AppShortcutPhrase {
    std::string_view literal;

    // The phrase with the application-name token replaced by `applicationName`.
    [[nodiscard]] std::string with(std::string_view applicationName) const {
        return std::string(literal) + std::string(applicationName);
    }
};

struct AppShortcut {
    ReviewHandoffIntent intent;
    std::vector<AppShortcutPhrase> phrases;
    std::string_view shortTitle;
    std::string_view systemImageName;
};

// The app's shortcuts, as launchers offer them.
struct TarvenShortcuts {
    static std::vector<AppShortcut> appShortcuts() {
        return {AppShortcut{ReviewHandoffIntent{},
                            {{app_texts::reviewPhrase}, {app_texts::openPhrase}},
                            app_texts::shortcutTitle,
                            "arrow.right.square"}};
    }
};

}  // namespace tarven
