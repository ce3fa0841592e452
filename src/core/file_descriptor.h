#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

namespace tarven {

// An open file descriptor with one owner, closed when the owner goes. `closeFd` is the call
// that closes it: the packet store passes its system-call seam, so that its tests see the call.
template <int (*closeFd)(int) = ::close>
class BasicFileDescriptor {
public:
    BasicFileDescriptor() noexcept = default;
    // Owns `fd`; a negative one is none.
    explicit BasicFileDescriptor(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
    BasicFileDescriptor(const BasicFileDescriptor&) = delete;
    BasicFileDescriptor& operator=(const BasicFileDescriptor&) = delete;
    BasicFileDescriptor(BasicFileDescriptor&& other) noexcept : fd_(other.release()) {}
    BasicFileDescriptor& operator=(BasicFileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~BasicFileDescriptor() { reset(); }

    // Whether a descriptor is held.
    [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }
    // The descriptor held, or -1; it stays owned.
    [[nodiscard]] int get() const noexcept { return fd_; }
    // Gives the descriptor up unclosed; -1 when none was held.
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held and owns `fd` instead. A close error is ignored and errno
    // kept: nothing read, or already synced, depends on it.
    void reset(int fd = -1) noexcept {
        const int previous = std::exchange(fd_, fd < 0 ? -1 : fd);
        if (previous >= 0 && previous != fd_) {
            const int saved = errno;
            closeFd(previous);
            errno = saved;
        }
    }
    // Closes the descriptor now; false, with errno set, when the close reported an error (a
    // write not yet on the disk, say). Nothing is held afterwards either way.
    bool close() noexcept { return fd_ < 0 || closeFd(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// The descriptor type of every program; only the packet store closes through its seam.
using FileDescriptor = BasicFileDescriptor<>;

// Writes all of `bytes` to `fd`, going on after a short or interrupted write; false, with
// errno set, when a write fails. Allocates and throws nothing, so a forked child may call it.
// `writeFd` is the call that writes, as `closeFd` above.
template <ssize_t (*writeFd)(int, const void*, std::size_t) = ::write>
bool writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = writeFd(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace tarven
