#include "browser/share_start.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "browser/browser_texts.h"
#include "core/file_descriptor.h"

namespace tarven::browser {
namespace {

// A forked child leaves by _exit() or exec, never by its owners' ends: what it closes, it
// closes before it goes.
struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Pipe makePipe(const char* program) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw StartError(browser_texts::cannotStart(program, std::strerror(errno)));
    }
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// Tells the waiting host why the program did not start, then ends this child.
[[noreturn]] void reportAndExit(int statusFd, int error) {
    writeAll(statusFd, {reinterpret_cast<const char*>(&error), sizeof error});
    ::_exit(127);
}

// The program inherits what the browser gave the host: blocked or ignored signals would stay
// so across exec, and descriptors it leaked would stay open.
void resetInheritance() {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        ::signal(signal, SIG_DFL);
    }
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
}

// The sheet's side of the second fork: never returns.
[[noreturn]] void execSheet(const char* program, const char* option, const Pipe& input,
                            const Pipe& status) {
    if (::dup2(input.read.get(), STDIN_FILENO) < 0) {
        reportAndExit(status.write.get(), errno);
    }
    resetInheritance();
    if (::chdir("/") != 0) {
        reportAndExit(status.write.get(), errno);
    }
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(option), nullptr};
    ::execv(program, argv);
    reportAndExit(status.write.get(), errno);
}

// The first child: leaves the browser's session, starts the sheet, hands it the text and ends.
// The sheet's parent is gone by then, so no one waits for the sheet but the system.
[[noreturn]] void runWriter(const char* program, const char* option, std::string_view text,
                            Pipe& input, Pipe& status) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || ::setsid() < 0 || ::dup2(null, STDIN_FILENO) < 0 ||
        ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0) {
        reportAndExit(status.write.get(), errno);
    }
    const pid_t sheet = ::fork();
    if (sheet < 0) {
        reportAndExit(status.write.get(), errno);
    }
    if (sheet == 0) {
        execSheet(program, option, input, status);
    }
    // The host sees the status pipe end, and the sheet its input, only once these are closed.
    status.write.reset();
    input.read.reset();
    // A sheet that ends before reading everything must not end its writer by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    writeAll(input.write.get(), text);
    ::_exit(0);
}

}  // namespace

std::string locateProgram(const char* program) {
    const std::filesystem::path path(program);
    if (path.is_absolute()) {
        return program;
    }
    std::array<char, PATH_MAX> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || std::size_t(length) == self.size()) {
        const int error = length < 0 ? errno : ENAMETOOLONG;
        throw StartError(browser_texts::cannotStart(program, std::strerror(error)));
    }
    const std::filesystem::path host(std::string(self.data(), std::size_t(length)));
    return (host.parent_path() / path).lexically_normal().string();
}

void startDetached(const char* program, const char* option, std::string_view text) {
    text = text.substr(0, std::min(text.size(), shareReadBytes));
    Pipe input = makePipe(program);
    Pipe status = makePipe(program);
    const pid_t writer = ::fork();
    const int forkError = errno;
    if (writer == 0) {
        runWriter(program, option, text, input, status);
    }
    // Only the children use these; the status pipe ends once no child holds its writing end.
    input = {};
    status.write.reset();
    if (writer < 0) {
        throw StartError(browser_texts::cannotStart(program, std::strerror(forkError)));
    }
    // The status pipe closes on exec, or carries the error that stopped it.
    int error = 0;
    std::size_t got = 0;
    while (got < sizeof error) {
        const ssize_t n =
            ::read(status.read.get(), reinterpret_cast<char*>(&error) + got, sizeof error - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == sizeof error) {
        throw StartError(browser_texts::cannotStart(program, std::strerror(error)));
    }
}

}  // namespace tarven::browser
