#include "fault_injection.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "system_calls.h"

namespace tarven::test {
namespace {

struct Plan {
    std::string name;
    int occurrence = 0;
    int error = 0;
    int seen = 0;
    int total = 0;
    std::function<void()> action;
};

Plan& plan() {
    static Plan current;
    return current;
}

// Counts the call; true when the plan says this one fails (errno is then set).
bool shouldFail(std::string_view name) {
    Plan& p = plan();
    ++p.total;
    if (p.occurrence == 0 || (!p.name.empty() && p.name != name)) {
        return false;
    }
    if (++p.seen != p.occurrence) {
        return false;
    }
    if (p.action) {
        p.action();
        return false;
    }
    errno = p.error;
    return true;
}

}  // namespace

void failCall(std::string_view name, int occurrence, int error) {
    plan() = Plan{std::string(name), occurrence, error, 0, 0, {}};
}

void beforeCall(std::string_view name, int occurrence, std::function<void()> action) {
    plan() = Plan{std::string(name), occurrence, 0, 0, 0, std::move(action)};
}

void resetCalls() {
    plan() = Plan{};
}

int callsMade() {
    return plan().total;
}

}  // namespace tarven::test

namespace tarven::sys {

using test::shouldFail;

int open(const char* path, int flags, mode_t mode) {
    return shouldFail("open") ? -1 : ::open(path, flags, mode);
}
ssize_t read(int fd, void* buffer, std::size_t count) {
    return shouldFail("read") ? -1 : ::read(fd, buffer, count);
}
ssize_t write(int fd, const void* buffer, std::size_t count) {
    return shouldFail("write") ? -1 : ::write(fd, buffer, count);
}
int close(int fd) {
    const int result = ::close(fd);
    return shouldFail("close") ? -1 : result;  // the descriptor is gone either way
}
int fsync(int fd) {
    return shouldFail("fsync") ? -1 : ::fsync(fd);
}
int flock(int fd, int operation) {
    return shouldFail("flock") ? -1 : ::flock(fd, operation);
}
int stat(const char* path, struct stat* info) {
    return shouldFail("stat") ? -1 : ::stat(path, info);
}
int lstat(const char* path, struct stat* info) {
    return shouldFail("lstat") ? -1 : ::lstat(path, info);
}
int mkdir(const char* path, mode_t mode) {
    return shouldFail("mkdir") ? -1 : ::mkdir(path, mode);
}
int rename(const char* from, const char* to) {
    return shouldFail("rename") ? -1 : std::rename(from, to);
}
int unlink(const char* path) {
    return shouldFail("unlink") ? -1 : ::unlink(path);
}
DIR* opendir(const char* path) {
    return shouldFail("opendir") ? nullptr : ::opendir(path);
}
struct dirent* readdir(DIR* directory) {
    return shouldFail("readdir") ? nullptr : ::readdir(directory);
}
int closedir(DIR* directory) {
    const int result = ::closedir(directory);
    return shouldFail("closedir") ? -1 : result;
}

}  // namespace tarven::sys
