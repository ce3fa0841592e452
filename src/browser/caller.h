#pragma once

#include <span>

// Who may start the host.
namespace tarven::browser {

// Whether the host's arguments (program name excluded) are those of TARVEN's own extension:
// Chromium's origin of it alone, or Firefox's absolute path of the host manifest named after
// the host followed by the add-on's ID.
bool calledByOurExtension(std::span<char* const> arguments);

}  // namespace tarven::browser
