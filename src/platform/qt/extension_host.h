#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bounded_read.h"
#include "platform/extension_context.h"

namespace tarven {

// The principal controller of a share extension: the host creates one per request, shows its
// view, and calls viewDidLoad once.
class ExtensionViewController : public QWidget {
public:
    explicit ExtensionViewController(ExtensionContext* context, QWidget* parent = nullptr)
        : QWidget(parent), context_(context) {}

    // Called once by the host, on the main thread, before the view is shown.
    virtual void viewDidLoad() {}
    // The user closed the window while the request was open.
    virtual void userDismissed() {}
    // The request this controller serves, or null.
    [[nodiscard]] ExtensionContext* extensionContext() const { return context_; }

private:
    ExtensionContext* context_;
};

// Hosts a share target's request: shows one controller in a window and ends the program's
// event loop when the request ends.
class ExtensionHost {
public:
    using ControllerFactory = std::function<ExtensionViewController*(ExtensionContext*)>;
    using Items = std::vector<std::shared_ptr<InputItem>>;

    // Runs the request for `items` to its end; returns the exit status (0 done, 1 cancelled).
    static int run(Items items, const ControllerFactory& makeController);

    // An attachment holding the desktop's primary selection, read when loaded on a worker
    // thread (on X11) or on the program's own Wayland connection once one of its windows has
    // the keyboard focus, never past `limit` bytes. The load completes within `bound.time`
    // of its start, the wait for the focus included: with the bytes as data, with an empty
    // string when nothing is selected or the selection offers no text, or with an error
    // (ReadOverdue with `bound.overdue` when the time ran out).
    static std::shared_ptr<ItemProvider> selectionProvider(std::size_t limit, ReadBound bound);
};

}  // namespace tarven
