#include "share/share_request.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "platform/standard_streams.h"
#include "share/share_texts.h"

namespace tarven {
namespace {

class StreamProvider final : public PlainTextProvider {
public:
    StreamProvider(int fd, std::size_t limit, ReadBound bound)
        : fd_(fd), limit_(limit), bound_(std::move(bound)) {}
    // The writer decides how long the pipe stays open, so the read never runs on the main
    // thread; it stops at the limit or at the bound, whatever the writer does, and at once
    // when the provider goes, which then waits for it.
    void loadItemForTypeIdentifier(std::string_view /*type*/, Completion completion) override {
        const auto deadline = std::chrono::steady_clock::now() + bound_.time;
        reader_ = std::jthread([fd = fd_, limit = limit_, deadline, overdue = bound_.overdue,
                                completion = std::move(completion)](const std::stop_token& stop) {
            std::optional<Item> item;
            std::exception_ptr error;
            try {
                item = DataItem{
                    readAtMost(fd, limit, deadline, overdue, "Standard input failed", stop)};
            } catch (const ReadStopped&) {
                return;  // no one is waiting for it
            } catch (const std::exception&) {
                error = std::current_exception();
            }
            completion(std::move(item), error);
        });
    }

private:
    int fd_;
    std::size_t limit_;
    ReadBound bound_;
    std::jthread reader_;  // last: it goes first, while what it reads with is still there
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

// What the browser would not hand over: the reason, in place of a text.
class WithheldProvider final : public PlainTextProvider {
public:
    void loadItemForTypeIdentifier(std::string_view /*type*/, Completion completion) override {
        completion(std::nullopt,
                   std::make_exception_ptr(std::runtime_error(share_texts::browserWithheld)));
    }
};

}  // namespace

ReadBound standardInputBound() {
    return {std::chrono::seconds(10), share_texts::inputOverdue};
}

ReadBound selectionBound() {
    return {std::chrono::seconds(2), share_texts::selectionOverdue};
}

std::shared_ptr<ItemProvider> streamAttachment(int fd, std::size_t limit, ReadBound bound) {
    return std::make_shared<StreamProvider>(fd, limit, std::move(bound));
}

std::optional<ExtensionHost::Items> shareRequestItems(const CommandLine& line) {
    std::vector<std::shared_ptr<ItemProvider>> attachments;
    const bool selection = line.has("--selection");
    if (selection || line.has("--unreadable-selection")) {
        if (line.options.size() > 1 || !line.operands.empty()) {
            return std::nullopt;
        }
        if (selection) {
            attachments.push_back(
                ExtensionHost::selectionProvider(shareInputLimit, selectionBound()));
        } else {
            attachments.push_back(std::make_shared<WithheldProvider>());
        }
    } else if (!line.operands.empty()) {
        for (const std::string_view path : line.operands) {
            attachments.push_back(std::make_shared<FileProvider>(
                QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())))));
        }
    } else if (!nothingPipedOnStandardInput()) {
        attachments.push_back(
            streamAttachment(STDIN_FILENO, shareInputLimit, standardInputBound()));
    } else {
        return ExtensionHost::Items{};
    }
    return ExtensionHost::Items{std::make_shared<ExtensionItem>(std::move(attachments))};
}

}  // namespace tarven
