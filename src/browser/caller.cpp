#include "browser/caller.h"

#include <string>
#include <string_view>

#include "browser/browser_config.h"

namespace tarven::browser {

bool calledByOurExtension(std::span<char* const> arguments) {
    if (arguments.size() == 1) {
        return std::string_view(arguments[0]) == browser_config::chromiumOrigin;
    }
    if (arguments.size() == 2) {
        const std::string_view manifest = arguments[0];
        const std::string fileName = "/" + std::string(browser_config::hostName) + ".json";
        return manifest.starts_with('/') && manifest.ends_with(fileName) &&
               std::string_view(arguments[1]) == browser_config::firefoxAddonId;
    }
    return false;
}

}  // namespace tarven::browser
