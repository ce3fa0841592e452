#pragma once

#include <string>

namespace tarven {

// The desktop's general clipboard.
class Pasteboard {
public:
    Pasteboard() = default;
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;
    virtual ~Pasteboard() = default;

    // Replaces the clipboard's content with exactly `text` (UTF-8).
    virtual void setString(const std::string& text) = 0;
};

}  // namespace tarven
