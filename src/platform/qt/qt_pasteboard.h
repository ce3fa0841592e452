#pragma once

#include "platform/pasteboard.h"

namespace tarven {

// The desktop clipboard (not the X11 primary selection).
class QtPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override;
};

}  // namespace tarven
