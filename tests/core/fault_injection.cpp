#include "fault_injection.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/system_calls.h"

namespace tarven::test {
namespace {

struct Rule {
    std::string name;
    int occurrence = 0;
    int error = 0;
    std::function<void()> action;
    int seen = 0;
};

struct Plan {
    std::vector<Rule> rules;
    int total = 0;
};

Plan& plan() {
    static Plan current;
    return current;
}

// Counts the call; true when the plan says this one fails (errno is then set).
bool shouldFail(std::string_view name) {
    Plan& p = plan();
    ++p.total;
    for (Rule& rule : p.rules) {
        if (!rule.name.empty() && rule.name != name) {
            continue;
        }
        if (++rule.seen != rule.occurrence) {
            continue;
        }
        if (rule.action) {
            rule.action();
            continue;
        }
        errno = rule.error;
        return true;
    }
    return false;
}

}  // namespace

void failCall(std::string_view name, int occurrence, int error) {
    plan() = Plan{{Rule{std::string(name), occurrence, error, {}}}, 0};
}

void beforeCall(std::string_view name, int occurrence, std::function<void()> action) {
    plan() = Plan{{Rule{std::string(name), occurrence, 0, std::move(action)}}, 0};
}

void alsoBeforeCall(std::string_view name, int occurrence, std::function<void()> action) {
    plan().rules.push_back(Rule{std::string(name), occurrence, 0, std::move(action)});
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
int fstat(int fd, struct stat* info) {
    return shouldFail("fstat") ? -1 : ::fstat(fd, info);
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
int chmod(const char* path, mode_t mode) {
    return shouldFail("chmod") ? -1 : ::chmod(path, mode);
}
int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    return shouldFail("linkat") ? -1 : ::linkat(fromDirectory, from, toDirectory, to, flags);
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
