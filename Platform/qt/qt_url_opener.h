#pragma once

#include "main_queue.h"
#include "url_opener.h"

namespace tarven {

// Opens URLs with the desktop's handler (xdg-open); the result arrives through the main queue.
class QtURLOpener final : public URLOpener {
public:
    explicit QtURLOpener(MainQueue& queue) : queue_(queue) {}
    void open(const std::string& url, std::function<void(bool success)> completion) override;

private:
    MainQueue& queue_;
};

}  // namespace tarven
