#include "fault_injection.h"

#include <cerrno>
#include <cstdio>
#include <map>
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
    std::vector<Call> log{};
    std::map<int, int> openings{};  // a live descriptor, and the index of the open that made it
};

Plan& plan() {
    static Plan current;
    return current;
}

// One call as it is being made: where it stands in the log, and whether the plan fails it.
struct Counted {
    std::size_t index;
    bool fail;
};

// Counts and logs the call; `fail` when the plan says this one fails (errno is then set).
Counted count(std::string_view name) {
    Plan& p = plan();
    ++p.total;
    const std::size_t index = p.log.size();
    p.log.push_back(Call{std::string(name)});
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
        return {index, true};
    }
    return {index, false};
}

// Completes the log's entry of a call with what it named and whether it failed. An action
// that swapped the plan mid-call leaves nothing to complete.
Call* logged(const Counted& call, bool failed, const char* path = nullptr) {
    auto& log = plan().log;
    if (call.index >= log.size()) {
        return nullptr;
    }
    Call& entry = log[call.index];
    entry.failed = failed;
    if (path != nullptr) {
        entry.path = path;
    }
    return &entry;
}

// Completes the entry of a call on `fd` with the open that made the descriptor.
void loggedOn(const Counted& call, int fd, bool failed) {
    const auto& openings = plan().openings;
    const auto found = openings.find(fd);
    if (Call* entry = logged(call, failed)) {
        entry->opening = found != openings.end() ? found->second : -1;
    }
}

}  // namespace

void failCall(std::string_view name, int occurrence, int error) {
    plan() = Plan{{Rule{std::string(name), occurrence, error, {}}}};
}

void beforeCall(std::string_view name, int occurrence, std::function<void()> action) {
    plan() = Plan{{Rule{std::string(name), occurrence, 0, std::move(action)}}};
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

const std::vector<Call>& callLog() {
    return plan().log;
}

}  // namespace tarven::test

namespace tarven::sys {

using test::count;
using test::logged;
using test::loggedOn;

int open(const char* path, int flags, mode_t mode) {
    const auto call = count("open");
    const int fd = call.fail ? -1 : ::open(path, flags, mode);
    if (test::Call* entry = logged(call, fd < 0, path)) {
        entry->flags = flags;
        if (fd >= 0) {
            test::plan().openings[fd] = int(call.index);
        }
    }
    return fd;
}
ssize_t read(int fd, void* buffer, std::size_t count) {
    const auto call = test::count("read");
    const ssize_t result = call.fail ? -1 : ::read(fd, buffer, count);
    loggedOn(call, fd, result < 0);
    return result;
}
ssize_t write(int fd, const void* buffer, std::size_t count) {
    const auto call = test::count("write");
    const ssize_t result = call.fail ? -1 : ::write(fd, buffer, count);
    loggedOn(call, fd, result < 0);
    return result;
}
int close(int fd) {
    const int result = ::close(fd);
    const auto call = count("close");  // the descriptor is gone either way
    loggedOn(call, fd, call.fail || result != 0);
    test::plan().openings.erase(fd);
    return call.fail ? -1 : result;
}
int fsync(int fd) {
    const auto call = count("fsync");
    const int result = call.fail ? -1 : ::fsync(fd);
    loggedOn(call, fd, result != 0);
    return result;
}
int flock(int fd, int operation) {
    const auto call = count("flock");
    const int result = call.fail ? -1 : ::flock(fd, operation);
    loggedOn(call, fd, result != 0);
    return result;
}
int fstat(int fd, struct stat* info) {
    const auto call = count("fstat");
    const int result = call.fail ? -1 : ::fstat(fd, info);
    loggedOn(call, fd, result != 0);
    return result;
}
int stat(const char* path, struct stat* info) {
    const auto call = count("stat");
    const int result = call.fail ? -1 : ::stat(path, info);
    logged(call, result != 0, path);
    return result;
}
int lstat(const char* path, struct stat* info) {
    const auto call = count("lstat");
    const int result = call.fail ? -1 : ::lstat(path, info);
    logged(call, result != 0, path);
    return result;
}
int mkdir(const char* path, mode_t mode) {
    const auto call = count("mkdir");
    const int result = call.fail ? -1 : ::mkdir(path, mode);
    logged(call, result != 0, path);
    return result;
}
int chmod(const char* path, mode_t mode) {
    const auto call = count("chmod");
    const int result = call.fail ? -1 : ::chmod(path, mode);
    logged(call, result != 0, path);
    return result;
}
int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    const auto call = count("linkat");
    const int result = call.fail ? -1 : ::linkat(fromDirectory, from, toDirectory, to, flags);
    logged(call, result != 0, to);
    return result;
}
int rename(const char* from, const char* to) {
    const auto call = count("rename");
    const int result = call.fail ? -1 : std::rename(from, to);
    logged(call, result != 0, to);
    return result;
}
int unlink(const char* path) {
    const auto call = count("unlink");
    const int result = call.fail ? -1 : ::unlink(path);
    logged(call, result != 0, path);
    return result;
}
DIR* opendir(const char* path) {
    const auto call = count("opendir");
    DIR* directory = call.fail ? nullptr : ::opendir(path);
    logged(call, directory == nullptr, path);
    return directory;
}
struct dirent* readdir(DIR* directory) {
    const auto call = count("readdir");
    struct dirent* entry = call.fail ? nullptr : ::readdir(directory);
    logged(call, call.fail);
    return entry;
}
int closedir(DIR* directory) {
    const int result = ::closedir(directory);
    const auto call = count("closedir");
    logged(call, call.fail || result != 0);
    return call.fail ? -1 : result;
}

}  // namespace tarven::sys
