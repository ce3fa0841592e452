// The real share target with piped input: standard input is read bounded, on a worker, so an
// endless writer neither hangs the program nor grows its memory.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Peak resident memory of a live process, in KiB.
long peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

TEST(ShareProcessTest, EndlessInputIsReadBoundedAndTheProgramStaysSmall) {
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::execl(TARVEN_SHARE_PROGRAM, TARVEN_SHARE_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(input[1], F_SETFL, O_NONBLOCK);

    // Write until the reader stops taking bytes: the pipe stays full and poll() times out.
    // The timeout is the only way to see that no one reads any more.
    const std::string chunk(65536, 'x');
    std::size_t written = 0;
    for (;;) {
        pollfd writable{input[1], POLLOUT, 0};
        if (::poll(&writable, 1, 2000) == 0) {
            break;
        }
        const ssize_t n = ::write(input[1], chunk.data(), chunk.size());
        if (n < 0 && errno != EAGAIN) {
            break;
        }
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
        ASSERT_LT(written, 16U << 20U) << "the program keeps reading";
    }
    const std::size_t pipeCapacity = static_cast<std::size_t>(::fcntl(input[1], F_GETPIPE_SZ));
    EXPECT_LE(written, 65537 + pipeCapacity);
    EXPECT_GE(written, 65537U);

    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended on its own";
    const long peak = peakKiB(child);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 120 * 1024) << "peak memory " << peak << " KiB";
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ::close(input[1]);
}

}  // namespace
