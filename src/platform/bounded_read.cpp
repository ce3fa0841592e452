#include "platform/bounded_read.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <poll.h>
#include <unistd.h>

namespace tarven {

bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline, const char* what) {
    for (;;) {
        // Rounded up, so that the wait never ends a little before the deadline and spins.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(std::min<long long>(left, 60000)));
        if (ready < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), what);
        }
        if (ready > 0) {
            return true;  // data, its end, or an error that the next read reports
        }
    }
}

std::string readAtMost(int fd, std::size_t limit, std::chrono::steady_clock::time_point deadline,
                       const std::string& overdue, const char* what) {
    std::string bytes(limit, '\0');
    std::size_t length = 0;
    while (length < limit) {
        // A pipe's writer may keep it open and silent for ever; a read only follows a wait
        // that says it will not block.
        if (!waitReadable(fd, deadline, what)) {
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
