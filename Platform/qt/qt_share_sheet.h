#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "share_sheet.h"

namespace tarven {

// The desktop share sheet: a popup menu offering Copy, Save as text file and Send by e-mail
// for the text items. It always shows as a popover, pointing at its source rectangle.
class QtShareSheet final : public ShareSheet, private PopoverPresentation {
public:
    explicit QtShareSheet(std::vector<std::string> items) : items_(std::move(items)) {}

    [[nodiscard]] PopoverPresentation* popoverPresentation() override { return this; }

    // Pops the menu up over `presenter`; deletes itself when the menu closes.
    void showOver(QWidget* presenter);

    // The title of each target, in menu order.
    static std::vector<QString> targetTitles();

private:
    void setSource(const ViewController& source, const Rect& rect) override;
    [[nodiscard]] QString joinedText() const;

    std::vector<std::string> items_;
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
