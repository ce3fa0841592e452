#include "share/share_request.h"

#include <unistd.h>

#include "platform/standard_streams.h"

namespace tarven {

std::optional<ExtensionHost::Items> shareRequestItems(const QStringList& arguments) {
    const QString selection = QStringLiteral("--selection");
    std::vector<std::shared_ptr<ItemProvider>> attachments;
    if (arguments == QStringList{selection}) {
        attachments.push_back(ExtensionHost::selectionProvider(shareInputLimit));
    } else if (arguments.contains(selection)) {
        return std::nullopt;
    } else if (!arguments.isEmpty()) {
        for (const QString& path : arguments) {
            attachments.push_back(ExtensionHost::fileProvider(path));
        }
    } else if (!nothingPipedOnStandardInput()) {
        attachments.push_back(ExtensionHost::streamProvider(STDIN_FILENO, shareInputLimit));
    } else {
        return ExtensionHost::Items{};
    }
    return ExtensionHost::Items{std::make_shared<ExtensionItem>(std::move(attachments))};
}

}  // namespace tarven
