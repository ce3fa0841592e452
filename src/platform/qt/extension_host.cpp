#include "platform/qt/extension_host.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/qt/wayland_selection.h"
#include "platform/qt/x11_selection.h"

namespace tarven {
namespace {

// The desktop's primary selection, read off the main thread and bounded in size and time. Its
// end stops a read under way and waits for it.
class SelectionProvider final : public PlainTextProvider {
public:
    SelectionProvider(std::size_t limit, ReadBound bound)
        : limit_(limit), bound_(std::move(bound)) {}
    SelectionProvider(const SelectionProvider&) = delete;
    SelectionProvider& operator=(const SelectionProvider&) = delete;
    ~SelectionProvider() override { delete waylandRead_.data(); }
    void loadItemForTypeIdentifier(std::string_view /*type*/, Completion completion) override {
        auto delivered = [completion = std::move(completion)](std::optional<std::string> text,
                                                              const std::exception_ptr& error) {
            if (error) {
                completion(std::nullopt, error);
            } else if (!text) {
                completion(std::nullopt, std::make_exception_ptr(std::runtime_error(
                                             "This desktop offers no selected text to other "
                                             "programs.")));
            } else if (text->empty()) {
                completion(std::string(), nullptr);  // no selected plain text
            } else {
                completion(DataItem{std::move(*text)}, nullptr);
            }
        };
        if (WaylandSelection::active()) {
            delete waylandRead_.data();
            waylandRead_ = WaylandSelection::read(limit_, bound_, std::move(delivered));
        } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            x11Read_ = X11Selection::read(std::string(), limit_, bound_, std::move(delivered));
        } else {
            delivered(std::nullopt, nullptr);
        }
    }

private:
    std::size_t limit_;
    ReadBound bound_;
    QPointer<QObject> waylandRead_;
    std::jthread x11Read_;
};

class HostContext final : public ExtensionContext {
public:
    HostContext(std::vector<std::shared_ptr<InputItem>> items, std::function<void(int)> end)
        : items_(std::move(items)), end_(std::move(end)) {}
    [[nodiscard]] std::vector<std::shared_ptr<InputItem>> inputItems() const override {
        return items_;
    }
    void completeRequest() override { end_(0); }
    void cancelRequest(const ExtensionError& error) override {
        std::fprintf(stderr, "%s\n", error.what());
        std::fflush(stderr);
        end_(1);
    }

private:
    std::vector<std::shared_ptr<InputItem>> items_;
    std::function<void(int)> end_;
};

// Closing the window counts as Cancel.
class CloseFilter final : public QObject {
public:
    CloseFilter(ExtensionViewController* controller, const bool& ended, std::function<void()> end)
        : QObject(controller), controller_(controller), ended_(ended), end_(std::move(end)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == controller_ && event->type() == QEvent::Close && !ended_) {
            controller_->userDismissed();
            if (!ended_) {
                end_();
            }
        }
        return false;
    }

private:
    ExtensionViewController* controller_;
    const bool& ended_;
    std::function<void()> end_;
};

}  // namespace

std::shared_ptr<ItemProvider> ExtensionHost::selectionProvider(std::size_t limit, ReadBound bound) {
    return std::make_shared<SelectionProvider>(limit, std::move(bound));
}

int ExtensionHost::run(Items items, const ControllerFactory& makeController) {
    QApplication::setQuitOnLastWindowClosed(false);
    bool ended = false;
    int status = 1;
    QPointer<ExtensionViewController> controller;
    const auto end = [&](int code) {
        if (ended) {
            return;
        }
        ended = true;
        status = code;
        if (controller) {
            controller->hide();
        }
        QApplication::exit(code);
    };
    HostContext context(std::move(items), end);
    controller = makeController(&context);
    controller->installEventFilter(new CloseFilter(controller, ended, [&] { end(1); }));
    controller->viewDidLoad();
    controller->show();
    if (!ended) {
        QApplication::exec();
    }
    delete controller.data();
    return status;
}

}  // namespace tarven
