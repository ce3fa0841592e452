#pragma once

#include <functional>
#include <string>

namespace tarven {

// Opens URLs in the desktop's browser.
class URLOpener {
public:
    URLOpener() = default;
    URLOpener(const URLOpener&) = delete;
    URLOpener& operator=(const URLOpener&) = delete;
    virtual ~URLOpener() = default;

    // Asks the desktop to open `url`; calls `completion` once, later and possibly on another
    // thread, with whether it was opened.
    virtual void open(const std::string& url, std::function<void(bool success)> completion) = 0;
};

}  // namespace tarven
