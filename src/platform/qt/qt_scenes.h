#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/scenes.h"

namespace tarven {

// A widget as a view controller: a window's root widget, or a modal dialog shown over it.
class QtViewController final : public ViewController {
public:
    explicit QtViewController(QWidget* view) : view_(view) {}

    [[nodiscard]] std::shared_ptr<ViewController> presentedViewController() const override;
    [[nodiscard]] Rect viewBounds() const override;
    // Shows a share sheet made by QtShareSheetFactory; other sheets are ignored.
    void present(std::unique_ptr<ShareSheet> sheet) override;

    [[nodiscard]] QWidget* view() const { return view_; }

private:
    QPointer<QWidget> view_;
};

// Each top-level window of the app is a window scene holding that one window.
class QtSceneRegistry final : public SceneRegistry {
public:
    // Registers a top-level window, which is its own root controller; forgotten when it is
    // destroyed.
    void add(QWidget* window);
    [[nodiscard]] std::vector<std::shared_ptr<Scene>> connectedScenes() const override;

private:
    std::vector<QPointer<QWidget>> windows_;
};

}  // namespace tarven
