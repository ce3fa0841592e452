#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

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

// Starts the share target: builds the request from how the program was started, shows one
// controller in a window, and ends the program when the request ends.
//   (no arguments)  text piped on standard input: one plain-text attachment, loaded as data
//   --selection     the desktop's current text selection, as a string
//   FILE...         each file an attachment that loads as a file URL
class ExtensionHost {
public:
    using ControllerFactory = std::function<ExtensionViewController*(ExtensionContext*)>;

    // The most ever read from standard input: one byte over the text limit, so that an
    // oversized text is noticed without reading all of it.
    static constexpr std::size_t stdinReadLimit = 65537;

    // Runs the request to its end; returns the exit status (0 done, 1 cancelled, 2 usage).
    static int run(const QStringList& arguments, const ControllerFactory& makeController);

    // An attachment reading at most `limit` bytes from `fd` on a worker thread; the
    // completion arrives on that thread.
    static std::shared_ptr<ItemProvider> streamProvider(int fd, std::size_t limit);
};

}  // namespace tarven
