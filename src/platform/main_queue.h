#pragma once

#include <functional>

namespace tarven {

// The main thread's queue. Callbacks that may arrive on another thread submit their work here
// before they touch any state.
class MainQueue {
public:
    MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;
    virtual ~MainQueue() = default;

    // Returns at once; `task` runs later on the main thread. Safe to call from any thread.
    virtual void async(std::function<void()> task) = 0;
};

}  // namespace tarven
