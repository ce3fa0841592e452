#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/main_queue.h"

namespace tarven {

// A screen's state, kept across re-renders. Every write schedules one re-render on the main
// queue; writes made before it runs share it. Callbacks that outlive a user action hold a
// shared reference, so their later writes land in the same screen.
template <typename State>
class StateStore : public std::enable_shared_from_this<StateStore<State>> {
public:
    // A store holding `initial`; `queue` must outlive every task the store submits.
    static std::shared_ptr<StateStore> make(MainQueue& queue, State initial) {
        return std::shared_ptr<StateStore>(new StateStore(queue, std::move(initial)));
    }
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;
    ~StateStore() = default;

    [[nodiscard]] const State& read() const noexcept { return state_; }

    // Applies `change` to the state and schedules a re-render. Main thread only.
    template <typename Change>
    void write(Change&& change) {
        std::forward<Change>(change)(state_);
        if (renderScheduled_) {
            return;
        }
        renderScheduled_ = true;
        queue_.async([weak = this->weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->renderScheduled_ = false;
                if (self->render_) {
                    self->render_();
                }
            }
        });
    }

    // What a re-render does: recompute the screen from the state.
    void setRenderer(std::function<void()> render) { render_ = std::move(render); }

private:
    StateStore(MainQueue& queue, State initial) : queue_(queue), state_(std::move(initial)) {}

    MainQueue& queue_;
    State state_;
    std::function<void()> render_;
    bool renderScheduled_ = false;
};

}  // namespace tarven
