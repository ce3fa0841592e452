#pragma once

// Test doubles of the platform services: they record what the code asked for and let a test
// decide when and how the platform answers.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/main_queue.h"
#include "platform/pasteboard.h"
#include "platform/scenes.h"
#include "platform/share_sheet.h"
#include "platform/url_opener.h"

namespace tarven::fakes {

// Holds submitted tasks until the test runs them, as the main loop would.
class FakeMainQueue final : public MainQueue {
public:
    void async(std::function<void()> task) override {
        const std::scoped_lock lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Runs tasks in submission order, including those they submit, until none is left.
    void drain() {
        while (auto task = next()) {
            (*task)();
        }
    }
    [[nodiscard]] std::size_t pending() const {
        const std::scoped_lock lock(mutex_);
        return tasks_.size();
    }

private:
    std::optional<std::function<void()>> next() {
        const std::scoped_lock lock(mutex_);
        if (tasks_.empty()) {
            return std::nullopt;
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        return task;
    }
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

class FakePopover final : public PopoverPresentation {
public:
    void setSource(const ViewController& from, const Rect& at) override {
        source = &from;
        rect = at;
    }
    const ViewController* source = nullptr;
    std::optional<Rect> rect;
};

class FakeShareSheet final : public ShareSheet {
public:
    FakeShareSheet(std::vector<std::string> shared, bool withPopover) : items(std::move(shared)) {
        if (withPopover) {
            popover.emplace();
        }
    }
    PopoverPresentation* popoverPresentation() override { return popover ? &*popover : nullptr; }
    std::vector<std::string> items;
    std::optional<FakePopover> popover;
};

class FakeShareSheetFactory final : public ShareSheetFactory {
public:
    std::unique_ptr<ShareSheet> make(std::vector<std::string> items) override {
        ++made;
        return std::make_unique<FakeShareSheet>(std::move(items), withPopover);
    }
    bool withPopover = false;
    int made = 0;
};

class FakeViewController final : public ViewController {
public:
    explicit FakeViewController(Rect viewRect = {0, 0, 390, 844}) : bounds(viewRect) {}
    [[nodiscard]] std::shared_ptr<ViewController> presentedViewController() const override {
        return presented;
    }
    [[nodiscard]] Rect viewBounds() const override { return bounds; }
    void present(std::unique_ptr<ShareSheet> sheet) override {
        presentedSheets.emplace_back(static_cast<FakeShareSheet*>(sheet.release()));
    }
    Rect bounds;
    std::shared_ptr<ViewController> presented;
    std::vector<std::unique_ptr<FakeShareSheet>> presentedSheets;
};

class FakeWindow final : public Window {
public:
    FakeWindow(bool isKey, std::shared_ptr<ViewController> rootController)
        : key(isKey), root(std::move(rootController)) {}
    [[nodiscard]] bool isKeyWindow() const override { return key; }
    [[nodiscard]] std::shared_ptr<ViewController> rootViewController() const override {
        return root;
    }
    bool key;
    std::shared_ptr<ViewController> root;
};

class FakeScene final : public Scene {
public:
    FakeScene(ActivationState activation, std::vector<std::shared_ptr<Window>> windows)
        : state(activation), windowList(std::move(windows)) {}
    [[nodiscard]] ActivationState activationState() const override { return state; }
    [[nodiscard]] std::vector<std::shared_ptr<Window>> windows() const override {
        return windowList;
    }
    ActivationState state;
    std::vector<std::shared_ptr<Window>> windowList;
};

class FakeSceneRegistry final : public SceneRegistry {
public:
    [[nodiscard]] std::vector<std::shared_ptr<Scene>> connectedScenes() const override {
        return scenes;
    }
    std::vector<std::shared_ptr<Scene>> scenes;
};

class FakePasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override {
        string = text;
        ++writes;
    }
    std::string string = "before";
    int writes = 0;
};

// Keeps every open request until the test completes it.
class FakeURLOpener final : public URLOpener {
public:
    void open(const std::string& url, std::function<void(bool)> completion) override {
        requests.push_back({url, std::move(completion)});
    }
    struct Request {
        std::string url;
        std::function<void(bool)> completion;
    };
    std::vector<Request> requests;
};

}  // namespace tarven::fakes
