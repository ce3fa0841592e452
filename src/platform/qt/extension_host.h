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

    // An attachment holding the desktop's primary selection, at most `limit` bytes of its
    // text as data, read off the main thread: on X11 when loaded, over a display connection of
    // its own; on Wayland once one of the program's windows has the keyboard focus, which the
    // compositor requires. Waiting for the program holding the selection (and on Wayland for
    // the focus) ends `bound.time` after the load started, failing it with ReadOverdue and
    // `bound.overdue`. An empty string means nothing is selected or nothing offered as text;
    // on any other platform the load fails.
    static std::shared_ptr<ItemProvider> selectionProvider(std::size_t limit, ReadBound bound);
};

}  // namespace tarven
