#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/share_sheet.h"

namespace tarven {

// The desktop share sheet: a popup menu offering Copy, Save as text file and Send by e-mail
// for the text items. It always shows as a popover, pointing at its source rectangle. A
// target that fails says so in a dialog of its own; the text never goes into another
// program's arguments.
class QtShareSheet final : public ShareSheet, private PopoverPresentation {
public:
    // `mailer` is the desktop's mail launcher, started as `mailer --attach FILE`.
    explicit QtShareSheet(std::vector<std::string> items, std::string mailer = "xdg-email")
        : items_(std::move(items)), mailer_(std::move(mailer)) {}

    [[nodiscard]] PopoverPresentation* popoverPresentation() override { return this; }

    // Pops the menu up over `presenter`; deletes itself when the menu closes.
    void showOver(QWidget* presenter);

    // The title of each target, in menu order.
    static std::vector<QString> targetTitles();

    // Where "Save as Text File…" proposes to save: handoff.txt in the documents folder.
    static QString suggestedSavePath();
    // Writes `text` to `path` whole, or leaves any earlier file there as it was; returns the
    // reason when it could not.
    static std::optional<QString> saveText(const QString& path, const QString& text);
    // Hands `text` to the mail program as an attached file readable only by this user, kept in
    // the private runtime directory; calls `done` with whether the mail program took it (it
    // exited 0, or still runs after `patience`). The file and its folder go again when the mail
    // program cannot start or fails, however late.
    static void mailText(const QString& text, const std::string& mailer,
                         std::function<void(bool)> done,
                         std::chrono::milliseconds patience = std::chrono::seconds(3));

private:
    void setSource(const ViewController& source, const Rect& rect) override;
    [[nodiscard]] QString joinedText() const;

    std::vector<std::string> items_;
    std::string mailer_;
    QPointer<QWidget> sourceView_;
    std::optional<QPoint> sourcePoint_;
};

class QtShareSheetFactory final : public ShareSheetFactory {
public:
    [[nodiscard]] std::unique_ptr<ShareSheet> make(std::vector<std::string> items) override {
        return std::make_unique<QtShareSheet>(std::move(items));
    }
};

}  // namespace tarven
