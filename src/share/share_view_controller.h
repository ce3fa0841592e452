#pragma once

#include <QPointer>
#include <QShortcut>
#include <exception>
#include <optional>
#include <string>

#include "platform/main_queue.h"
#include "platform/qt/extension_host.h"

namespace tarven {

class ShareReviewView;

// The share target's controller: takes the first plain-text attachment over all shared items,
// shows it for review (or why it was refused), and ends the request on save or cancel. One
// controller serves one request and keeps nothing afterwards.
class ShareViewController : public ExtensionViewController {
public:
    ShareViewController(ExtensionContext* context, MainQueue& queue, QWidget* parent = nullptr);

    // Paints the paper background, then loads the shared text.
    void viewDidLoad() override;
    // Closing the window cancels the request as the Cancel button does.
    void userDismissed() override;

    // The error a cancelled request ends with.
    static ExtensionError cancelError();
    // The text an item yields if it passes the load check: a string, or UTF-8 data of at most
    // the text limit, without NUL. Blank text passes; the store refuses it on save.
    static std::optional<std::string> acceptedText(const std::optional<Item>& item);

    // What the sheet opens with once a load has ended: the text with saving allowed, or why
    // there is none, with saving refused.
    struct Review {
        std::string text;
        bool canSave = false;
    };
    static Review reviewOf(const std::optional<Item>& item, const std::exception_ptr& error);

    [[nodiscard]] ShareReviewView* sheet() const { return sheet_; }

private:
    void loadSelectedText();
    void presentReview(const std::string& text, bool canSave);
    void cancelRequest();

    MainQueue& queue_;
    ShareReviewView* sheet_ = nullptr;
    QPointer<QShortcut> escapeWhileLoading_;
};

}  // namespace tarven
