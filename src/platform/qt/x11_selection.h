#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/bounded_read.h"

namespace tarven {

// The desktop's primary selection on X11, read on a display connection and a worker thread of
// its own: the program holding the selection may answer slowly, never, or with an endless
// incremental transfer, and none of that reaches the main thread or grows past the limit.
class X11Selection {
public:
    // The selection's bytes as UTF-8; empty when nothing is selected or the selection offers
    // no text.
    using Completion = std::function<void(std::optional<std::string> text, std::exception_ptr)>;

    // Reads the primary selection of `display` (empty: $DISPLAY) and calls `completion` once,
    // on the worker: with at most `limit` bytes of text, with an empty text, with ReadOverdue
    // carrying the bound's sentence when the text was not all there within the bound's time,
    // or with an error when the display cannot be reached. Returns the worker: its end stops
    // the read at once and waits for it, and `completion` is then not called.
    [[nodiscard]] static std::jthread read(std::string display, std::size_t limit, ReadBound bound,
                                           Completion completion);
};

}  // namespace tarven
