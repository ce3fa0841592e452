#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace tarven {

class ViewController;

// Where a share sheet shown as a popover points.
class PopoverPresentation {
public:
    PopoverPresentation() = default;
    PopoverPresentation(const PopoverPresentation&) = delete;
    PopoverPresentation& operator=(const PopoverPresentation&) = delete;
    virtual ~PopoverPresentation() = default;

    // Points the popover at `rect`, in the coordinates of `source`'s view.
    virtual void setSource(const ViewController& source, const Rect& rect) = 0;
};

// The desktop's share sheet for a list of items; the user picks a target or dismisses it.
class ShareSheet {
public:
    ShareSheet() = default;
    ShareSheet(const ShareSheet&) = delete;
    ShareSheet& operator=(const ShareSheet&) = delete;
    virtual ~ShareSheet() = default;

    // Present when the sheet is shown as a popover; null otherwise.
    [[nodiscard]] virtual PopoverPresentation* popoverPresentation() = 0;
};

// Makes share sheets; the sheet offers the desktop's targets for exactly `items`.
class ShareSheetFactory {
public:
    ShareSheetFactory() = default;
    ShareSheetFactory(const ShareSheetFactory&) = delete;
    ShareSheetFactory& operator=(const ShareSheetFactory&) = delete;
    virtual ~ShareSheetFactory() = default;

    [[nodiscard]] virtual std::unique_ptr<ShareSheet> make(std::vector<std::string> items) = 0;
};

}  // namespace tarven
