// Stands in for tarven-share when the host is tested: it reads its standard input to the end and
// writes what it learned into the FIFO named by TARVEN_STAND_IN_RECORD: its arguments, its
// session, whether its standard output is the null device and whether a broken pipe would end it,
// then the bytes it read. With
// TARVEN_STAND_IN_GATE set it first waits for one byte on that FIFO, so a test can hold it back
// from reading.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(int fd, const char* path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool sigpipeEndsIt() {
    struct sigaction action {};
    sigset_t blocked;
    return ::sigaction(SIGPIPE, nullptr, &action) == 0 && action.sa_handler == SIG_DFL &&
           ::sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 &&
           ::sigismember(&blocked, SIGPIPE) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* gate = std::getenv("TARVEN_STAND_IN_GATE")) {
        const int fd = ::open(gate, O_RDONLY);
        char byte = 0;
        if (fd < 0 || ::read(fd, &byte, 1) != 1) {
            return 3;
        }
        ::close(fd);
    }
    std::string input;
    char buffer[65536];
    for (ssize_t got; (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            return 4;
        }
        input.append(buffer, static_cast<std::size_t>(got));
    }
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        arguments += (i > 1 ? "," : "") + std::string(argv[i]);
    }
    const std::string record =
        "arguments=" + arguments + " session=" + std::to_string(::getsid(0)) +
        " stdout-null=" + (sameFile(STDOUT_FILENO, "/dev/null") ? "1" : "0") +
        " sigpipe=" + (sigpipeEndsIt() ? "default" : "other") + "\n" + input;
    const char* path = std::getenv("TARVEN_STAND_IN_RECORD");
    const int fd = path != nullptr ? ::open(path, O_WRONLY) : -1;
    if (fd < 0) {
        return 5;
    }
    for (std::size_t done = 0; done < record.size();) {
        const ssize_t wrote = ::write(fd, record.data() + done, record.size() - done);
        if (wrote <= 0) {
            return 6;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}
