#include "share/share_view_controller.h"

#include <QPointer>
#include <QVBoxLayout>
#include <cstring>
#include <variant>

#include "core/build_config.h"
#include "core/packet_error.h"
#include "core/packet_policy.h"
#include "core/packet_store.h"
#include "core/unicode_text.h"
#include "share/share_review_view.h"
#include "share/share_texts.h"
#include "ui/accessibility.h"
#include "ui/review_style.h"

namespace tarven {
namespace {

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return share_texts::unknownError;
    }
}

}  // namespace

ShareViewController::ShareViewController(ExtensionContext* context, MainQueue& queue,
                                         QWidget* parent)
    : ExtensionViewController(context, parent), queue_(queue) {
    setWindowTitle(QString::fromUtf8(share_texts::title));
    accessibility::setRole(*this, accessibility::Role::dialog);
    style::fitToScreen(*this, QSize(440, 640));
}

ExtensionError ShareViewController::cancelError() {
    return ExtensionError(std::string(config::baseIdentifier) + ".share", 1,
                          share_texts::cancelled);
}

void ShareViewController::viewDidLoad() {
    style::useLightLook(*this, style::color(palette::paper));
    loadSelectedText();
}

void ShareViewController::userDismissed() {
    cancelRequest();
}

std::optional<std::string> ShareViewController::acceptedText(const std::optional<Item>& item) {
    std::optional<std::string> text;
    if (item) {
        if (const auto* string = std::get_if<std::string>(&*item)) {
            text = *string;
        } else if (const auto* data = std::get_if<DataItem>(&*item);
                   data != nullptr && data->bytes.size() <= PacketPolicy::maxBytes &&
                   unicode::isValidUtf8(data->bytes)) {
            text = data->bytes;
        }
    }
    if (!text || text->size() > PacketPolicy::maxBytes || text->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return text;
}

ShareViewController::Review ShareViewController::reviewOf(const std::optional<Item>& item,
                                                          const std::exception_ptr& error) {
    if (error) {
        return {share_texts::unreadablePrefix + describe(error)};
    }
    // An empty string is what an empty selection gives: nothing was shared.
    if (item && std::holds_alternative<std::string>(*item) &&
        std::get<std::string>(*item).empty()) {
        return {share_texts::nothingShared};
    }
    if (auto text = acceptedText(item)) {
        return {std::move(*text), true};
    }
    return {share_texts::refused};
}

void ShareViewController::loadSelectedText() {
    std::vector<std::shared_ptr<InputItem>> items;
    if (extensionContext() != nullptr) {
        items = extensionContext()->inputItems();
    }
    std::vector<std::shared_ptr<ItemProvider>> attachments;
    for (const auto& item : items) {
        const auto* extensionItem = dynamic_cast<const ExtensionItem*>(item.get());
        if (extensionItem == nullptr) {
            attachments.clear();  // a list holding anything else counts as empty
            break;
        }
        if (extensionItem->attachments) {
            attachments.insert(attachments.end(), extensionItem->attachments->begin(),
                               extensionItem->attachments->end());
        }
    }
    std::shared_ptr<ItemProvider> match;
    for (const auto& attachment : attachments) {
        if (attachment->hasItemConformingToTypeIdentifier(plainTextType)) {
            match = attachment;
            break;
        }
    }
    if (!match) {
        presentReview(share_texts::nothingShared, false);
        return;
    }
    // A read may take until its bound; the user can leave before, as from the sheet.
    escapeWhileLoading_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escapeWhileLoading_, &QShortcut::activated, this, [this] { cancelRequest(); });
    // The completion may come on any thread and after this controller is gone: it only
    // carries its results over to the main queue, holding the controller weakly.
    match->loadItemForTypeIdentifier(
        plainTextType, [self = QPointer<ShareViewController>(this), &queue = queue_](
                           std::optional<Item> item, const std::exception_ptr& error) {
            queue.async([self, item = std::move(item), error] {
                if (self == nullptr) {
                    return;
                }
                const Review review = reviewOf(item, error);
                self->presentReview(review.text, review.canSave);
            });
        });
}

void ShareViewController::presentReview(const std::string& text, bool canSave) {
    delete escapeWhileLoading_;  // the sheet's own Escape takes over; two would be ambiguous
    auto save = [canSave, self = QPointer<ShareViewController>(this)](const std::string& edited) {
        if (!canSave) {
            throw PacketError(share_texts::cannotSave);
        }
        PacketStore::save(edited);
        if (self != nullptr && self->extensionContext() != nullptr) {
            self->extensionContext()->completeRequest();
        }
    };
    auto cancel = [self = QPointer<ShareViewController>(this)] {
        if (self != nullptr) {
            self->cancelRequest();
        }
    };
    sheet_ = new ShareReviewView(text, std::move(save), std::move(cancel), queue_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    style::fitToScreen(*this, size());  // the sheet may be taller than the screen allows
    sheet_->setFocus();
}

void ShareViewController::cancelRequest() {
    if (extensionContext() != nullptr) {
        extensionContext()->cancelRequest(cancelError());
    }
}

}  // namespace tarven
