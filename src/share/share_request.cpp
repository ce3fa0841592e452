#include "share/share_request.h"

#include <QFileInfo>
#include <QUrl>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "platform/standard_streams.h"

namespace tarven {
namespace {

class StreamProvider final : public PlainTextProvider {
public:
    StreamProvider(int fd, std::size_t limit) : fd_(fd), limit_(limit) {}
    // The read may block for as long as the writer keeps the pipe open, so it never runs on
    // the main thread; it stops at the limit whatever the writer does.
    void loadItemForTypeIdentifier(std::string_view /*type*/, Completion completion) override {
        std::thread([fd = fd_, limit = limit_, completion = std::move(completion)] {
            try {
                completion(DataItem{readAtMost(fd, limit, "Standard input failed")}, nullptr);
            } catch (const std::system_error&) {
                completion(std::nullopt, std::current_exception());
            }
        }).detach();
    }

private:
    int fd_;
    std::size_t limit_;
};

// A file named on the command line is an attachment that loads as its URL; it is not read.
class FileProvider final : public PlainTextProvider {
public:
    explicit FileProvider(QString path) : path_(std::move(path)) {}
    void loadItemForTypeIdentifier(std::string_view /*type*/, Completion completion) override {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath());
        completion(URLItem{url.toString(QUrl::FullyEncoded).toStdString()}, nullptr);
    }

private:
    QString path_;
};

}  // namespace

std::shared_ptr<ItemProvider> streamAttachment(int fd, std::size_t limit) {
    return std::make_shared<StreamProvider>(fd, limit);
}

std::optional<ExtensionHost::Items> shareRequestItems(const QStringList& arguments) {
    const QString selection = QStringLiteral("--selection");
    std::vector<std::shared_ptr<ItemProvider>> attachments;
    if (arguments == QStringList{selection}) {
        attachments.push_back(ExtensionHost::selectionProvider(shareInputLimit));
    } else if (arguments.contains(selection)) {
        return std::nullopt;
    } else if (!arguments.isEmpty()) {
        for (const QString& path : arguments) {
            attachments.push_back(std::make_shared<FileProvider>(path));
        }
    } else if (!nothingPipedOnStandardInput()) {
        attachments.push_back(streamAttachment(STDIN_FILENO, shareInputLimit));
    } else {
        return ExtensionHost::Items{};
    }
    return ExtensionHost::Items{std::make_shared<ExtensionItem>(std::move(attachments))};
}

}  // namespace tarven
