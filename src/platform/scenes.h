#pragma once

#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/share_sheet.h"

namespace tarven {

// A controller shown in a window: its root content, or one presented modally over it.
class ViewController {
public:
    ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;
    virtual ~ViewController() = default;

    // The controller this one presents modally, or null.
    [[nodiscard]] virtual std::shared_ptr<ViewController> presentedViewController() const = 0;
    // The bounds of the controller's view, in its own coordinates.
    [[nodiscard]] virtual Rect viewBounds() const = 0;
    // Shows `sheet` modally over this controller.
    virtual void present(std::unique_ptr<ShareSheet> sheet) = 0;
};

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window() = default;

    // True for the window that receives key input.
    [[nodiscard]] virtual bool isKeyWindow() const = 0;
    // The window's root controller, or null.
    [[nodiscard]] virtual std::shared_ptr<ViewController> rootViewController() const = 0;
};

enum class ActivationState { foregroundActive, foregroundInactive, background, unattached };

// A window scene: every scene a desktop application has shows windows.
class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene() = default;

    [[nodiscard]] virtual ActivationState activationState() const = 0;
    // The scene's windows, in the platform's order.
    [[nodiscard]] virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
};

// The application's connected scenes, in no promised order.
class SceneRegistry {
public:
    SceneRegistry() = default;
    SceneRegistry(const SceneRegistry&) = delete;
    SceneRegistry& operator=(const SceneRegistry&) = delete;
    virtual ~SceneRegistry() = default;

    [[nodiscard]] virtual std::vector<std::shared_ptr<Scene>> connectedScenes() const = 0;
};

}  // namespace tarven
