#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/bounded_read.h"

namespace tarven {

// The desktop's primary selection on Wayland, read through the program's own connection: a
// compositor offers the selection only to the client with the keyboard focus, so the read
// waits for the first window of the program to take it, and then for the offer. What arrives
// is read on a worker thread and never past `limit` bytes, since the offering client may
// stream forever; the whole read, the waits included, ends within a bound.
class WaylandSelection {
public:
    // The selection's bytes; empty when there is no selection or it offers no text.
    using Completion = std::function<void(std::optional<std::string> text, std::exception_ptr)>;

    // Whether the program runs on Wayland at all.
    static bool active();

    // Reads the selection and calls `completion` once, within `bound.time`: with the text,
    // with an empty text when the selection is empty or offers no text, with nothing when the
    // compositor has no primary selection, with ReadOverdue carrying `bound.overdue` when the
    // time ran out first; on the main thread or the worker. Returns the read, which goes by
    // itself once it has called `completion`; deleting it first stops it at once, waiting for
    // its worker, and `completion` is then not called. Needs a running QGuiApplication on
    // Wayland.
    static QPointer<QObject> read(std::size_t limit, ReadBound bound, Completion completion);
};

}  // namespace tarven
