#include "share/findings_listing.h"

#include <exception>
#include <future>
#include <optional>
#include <string>

#include "share/share_texts.h"
#include "share/share_view_controller.h"

namespace tarven {
namespace {

struct Loaded {
    std::optional<Item> item;
    std::exception_ptr error;
};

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
    const Loaded loaded = done.get_future().get();
    const auto outcome = ShareViewController::reviewOf(loaded.item, loaded.error);
    if (!outcome.canSave) {
        std::fprintf(err, "%s\n", outcome.text.c_str());
        return 1;
    }
    std::size_t read = 0;
    TextPosition at;
    for (const Finding& finding : detect(outcome.text)) {
        // Findings come in order of their start, so the text is read once to place them all.
        if (finding.start < read) {
            read = 0;
            at = {};
        }
        at = positionOf(outcome.text, finding.start, read, at);
        read = finding.start;
        std::fprintf(out, "%s\n", findingJson(finding, at).c_str());
    }
    return 0;
}

}  // namespace tarven
