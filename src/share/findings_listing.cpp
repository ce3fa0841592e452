#include "share/findings_listing.h"

#include <future>
#include <optional>
#include <string>
#include <variant>

#include "share/share_texts.h"
#include "share/share_view_controller.h"

namespace tarven {
namespace {

struct Loaded {
    std::optional<Item> item;
    std::exception_ptr error;
};

// What the sheet would open with: the text with saving allowed, or a refusal in its place.
struct Review {
    std::string text;
    bool canSave = false;
};

Review review(const Loaded& loaded) {
    if (loaded.error) {
        try {
            std::rethrow_exception(loaded.error);
        } catch (const std::exception& e) {
            return {share_texts::unreadablePrefix + std::string(e.what())};
        } catch (...) {
            return {share_texts::unreadablePrefix + std::string(share_texts::unknownError)};
        }
    }
    if (loaded.item && std::holds_alternative<std::string>(*loaded.item) &&
        std::get<std::string>(*loaded.item).empty()) {
        return {share_texts::nothingShared};
    }
    if (auto accepted = ShareViewController::acceptedText(loaded.item)) {
        return {std::move(*accepted), true};
    }
    return {share_texts::refused};
}

}  // namespace

int listFindings(const std::shared_ptr<ItemProvider>& input, std::FILE* out, std::FILE* err,
                 const Detector& detect) {
    if (!input) {
        std::fprintf(err, "%s\n", share_texts::nothingShared);
        return 1;
    }
    std::promise<Loaded> done;
    input->loadItemForTypeIdentifier(plainTextType,
                                     [&done](std::optional<Item> item, std::exception_ptr error) {
                                         done.set_value({std::move(item), std::move(error)});
                                     });
    const Review outcome = review(done.get_future().get());
    if (!outcome.canSave) {
        std::fprintf(err, "%s\n", outcome.text.c_str());
        return 1;
    }
    for (const Finding& finding : detect(outcome.text)) {
        std::fprintf(out, "%s\n", findingJson(finding).c_str());
    }
    return 0;
}

}  // namespace tarven
