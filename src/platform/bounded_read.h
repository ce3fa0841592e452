#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace tarven {

// How long a read of an item may take in all, and the sentence the user reads when it takes
// longer.
struct ReadBound {
    std::chrono::milliseconds time;
    std::string overdue;
};

// A read that did not end within its bound; what() is the bound's sentence.
class ReadOverdue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read that its owner stopped before it ended: the owner is going, and wants no result.
class ReadStopped : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "The read was stopped."; }
};

// Reads `fd` until its end or `limit` bytes, whichever comes first, whatever the writer writes
// after; throws ReadOverdue with `overdue` when neither came by `deadline`, ReadStopped as soon
// as `stop` is requested, and std::system_error naming `what` when a read fails. Blocks until
// then, so it belongs on a worker thread.
std::string readAtMost(int fd, std::size_t limit, std::chrono::steady_clock::time_point deadline,
                       const std::string& overdue, const char* what, std::stop_token stop = {});

// Waits until `fd` is readable or `deadline` has passed; true when it is readable (or at its
// end). Throws ReadStopped as soon as `stop` is requested, std::system_error naming `what` when
// the wait fails.
bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline, const char* what,
                  std::stop_token stop = {});

}  // namespace tarven
