#pragma once

#include "platform/main_queue.h"

namespace tarven {

// The GUI thread's event loop as the main queue. Needs a running QCoreApplication.
class QtMainQueue final : public MainQueue {
public:
    void async(std::function<void()> task) override;
};

}  // namespace tarven
