#include "platform/qt/qt_scenes.h"

#include <QApplication>
#include <QDialog>

#include "platform/qt/qt_share_sheet.h"

namespace tarven {
namespace {

// True when `window` or a window it owns (a dialog over it) has the keyboard focus.
bool ownsActiveWindow(const QWidget* window) {
    for (const QWidget* w = QApplication::activeWindow(); w != nullptr; w = w->parentWidget()) {
        if (w->window() == window) {
            return true;
        }
    }
    return false;
}

class QtWindow final : public Window {
public:
    explicit QtWindow(QWidget* window) : window_(window) {}
    [[nodiscard]] bool isKeyWindow() const override {
        return window_ != nullptr && ownsActiveWindow(window_);
    }
    [[nodiscard]] std::shared_ptr<ViewController> rootViewController() const override {
        if (window_ == nullptr) {
            return nullptr;
        }
        return std::make_shared<QtViewController>(window_);
    }

private:
    QPointer<QWidget> window_;
};

class QtScene final : public Scene {
public:
    explicit QtScene(QWidget* window) : window_(window) {}
    [[nodiscard]] ActivationState activationState() const override {
        if (window_ == nullptr) {
            return ActivationState::unattached;
        }
        if (!window_->isVisible() || window_->isMinimized()) {
            return ActivationState::background;
        }
        return ownsActiveWindow(window_) ? ActivationState::foregroundActive
                                         : ActivationState::foregroundInactive;
    }
    [[nodiscard]] std::vector<std::shared_ptr<Window>> windows() const override {
        return {std::make_shared<QtWindow>(window_)};
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

std::shared_ptr<ViewController> QtViewController::presentedViewController() const {
    if (view_ == nullptr) {
        return nullptr;
    }
    // A presented controller is a visible modal window whose parent is this view's window.
    for (QObject* child : view_->window()->children()) {
        auto* dialog = qobject_cast<QWidget*>(child);
        if (dialog != nullptr && dialog->isWindow() && dialog->isVisible() &&
            dialog->windowModality() != Qt::NonModal && dialog != view_->window()) {
            return std::make_shared<QtViewController>(dialog);
        }
    }
    return nullptr;
}

Rect QtViewController::viewBounds() const {
    if (view_ == nullptr) {
        return {};
    }
    const QRect r = view_->rect();
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

void QtViewController::present(std::unique_ptr<ShareSheet> sheet) {
    if (auto* qtSheet = dynamic_cast<QtShareSheet*>(sheet.get()); qtSheet != nullptr && view_) {
        static_cast<void>(sheet.release());
        qtSheet->showOver(view_);  // the sheet owns itself from here on
    }
}

void QtSceneRegistry::add(QWidget* window) {
    std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w == nullptr; });
    windows_.emplace_back(window);
}

std::vector<std::shared_ptr<Scene>> QtSceneRegistry::connectedScenes() const {
    std::vector<std::shared_ptr<Scene>> scenes;
    for (const QPointer<QWidget>& window : windows_) {
        if (window != nullptr) {
            scenes.push_back(std::make_shared<QtScene>(window));
        }
    }
    return scenes;
}

}  // namespace tarven
