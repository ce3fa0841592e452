#pragma once

#include <chrono>
#include <string>

#include "platform/url_opener.h"

namespace tarven {

// Opens URLs with the desktop's launcher (xdg-open), started with the URL as its one argument.
// The result is what the launcher did: it could not start, or it exited non-zero, is a failure;
// an exit 0, or a launcher still running after `patience` (a browser it started in the
// foreground), is a success. Completions arrive on the main thread; nothing ever blocks.
class QtURLOpener final : public URLOpener {
public:
    static constexpr std::chrono::milliseconds defaultPatience{3000};

    explicit QtURLOpener(std::string launcher = "xdg-open",
                         std::chrono::milliseconds patience = defaultPatience)
        : launcher_(std::move(launcher)), patience_(patience) {}

    void open(const std::string& url, std::function<void(bool success)> completion) override;

private:
    std::string launcher_;
    std::chrono::milliseconds patience_;
};

}  // namespace tarven
