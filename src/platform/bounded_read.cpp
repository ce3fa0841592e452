#include "platform/bounded_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "core/file_descriptor.h"

namespace tarven {
namespace {

// A descriptor that becomes readable once a stop is requested, so that a wait in poll() ends
// at once instead of at its deadline.
class StopSignal {
public:
    StopSignal(std::stop_token stop, const char* what) : stop_(std::move(stop)) {
        if (!stop_.stop_possible()) {
            return;
        }
        signal_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!signal_.isOpen()) {
            throw std::system_error(errno, std::generic_category(), what);
        }
        raise_.emplace(stop_, Raise{signal_.get()});
    }

    // What poll() watches besides the descriptor read; -1 (ignored by poll) when no stop can
    // come.
    [[nodiscard]] int fd() const noexcept { return signal_.get(); }
    [[nodiscard]] bool requested() const noexcept { return stop_.stop_requested(); }

private:
    struct Raise {
        int fd;
        void operator()() const noexcept {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
        }
    };

    std::stop_token stop_;
    FileDescriptor signal_;
    std::optional<std::stop_callback<Raise>> raise_;  // goes before the descriptor it writes
};

bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline, const char* what,
                  const StopSignal& stop) {
    for (;;) {
        if (stop.requested()) {
            throw ReadStopped();
        }
        // Rounded up, so that the wait never ends a little before the deadline and spins.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        pollfd watched[] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(std::min<long long>(left, 60000)));
        if (ready < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), what);
        }
        if (ready > 0 && watched[0].revents != 0) {
            return true;  // data, its end, or an error that the next read reports
        }
    }
}

}  // namespace

bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline, const char* what,
                  std::stop_token stop) {
    return waitReadable(fd, deadline, what, StopSignal(std::move(stop), what));
}

std::string readAtMost(int fd, std::size_t limit, std::chrono::steady_clock::time_point deadline,
                       const std::string& overdue, const char* what, std::stop_token stop) {
    const StopSignal stopped(std::move(stop), what);
    std::string bytes(limit, '\0');
    std::size_t length = 0;
    while (length < limit) {
        // A pipe's writer may keep it open and silent for ever; a read only follows a wait
        // that says it will not block.
        if (!waitReadable(fd, deadline, what, stopped)) {
            throw ReadOverdue(overdue);
        }
        const ssize_t got = ::read(fd, bytes.data() + length, limit - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw std::system_error(errno, std::generic_category(), what);
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace tarven
