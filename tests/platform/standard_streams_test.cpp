/*
 * Checks how closed standard descriptors are filled and how standard input is judged. Each
 * scenario runs in a forked child, since closing descriptors 0 to 2 in the test program itself
 * would cut off its own input and output; the child's exit status carries the answer back.
 */
#include "platform/standard_streams.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tarven {
namespace {

// Runs `body` in a child with `closed` descriptors closed; the child's exit status is its
// answer (0 for yes).
int inChild(const std::vector<int>& closed, int (*body)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int fd : closed) {
            ::close(fd);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status; -1 matches no answer that a body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isNullDevice(int fd) {
    struct stat info {};
    struct stat null {};
    return ::fstat(fd, &info) == 0 && ::stat("/dev/null", &null) == 0 &&
           info.st_rdev == null.st_rdev && S_ISCHR(info.st_mode);
}

TEST(StandardStreamsTest, ClosedOnesAreReopenedOnTheNullDeviceAndNothingElseTakesThem) {
    const std::vector<std::vector<int>> cases{{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        // After the call, the next descriptor opened lands above the standard three.
        static std::vector<int> expectedNull;
        // inChild takes a plain function pointer, so the lambda cannot capture; it reads this
        // static, which the fork copies into the child.
        expectedNull = closed;
        EXPECT_EQ(inChild(closed,
                          [] {
                              openStandardStreams();
                              for (const int fd : expectedNull) {
                                  if (!isNullDevice(fd)) {
                                      return 1;
                                  }
                              }
                              // open returns the lowest free descriptor, so a gap left among 0, 1
                              // and 2 would be filled here and give 2 as the answer.
                              const int next = ::open("/dev/null", O_RDONLY);
                              return next > STDERR_FILENO ? 0 : 2;
                          }),
                  0)
            << "closed " << closed.size() << " starting at " << closed.front();
    }
}

TEST(StandardStreamsTest, AClosedOrNullStandardInputCountsAsNothingPiped) {
    EXPECT_EQ(inChild({0},
                      [] {
                          openStandardStreams();
                          return nothingPipedOnStandardInput() ? 0 : 1;
                      }),
              0);
    EXPECT_EQ(inChild({},
                      [] {
                          int fds[2];
                          // The pipe's read end replaces descriptor 0; status 2 marks a failed
                          // set-up, apart from a wrong answer, which gives 1.
                          if (::pipe(fds) != 0 || ::dup2(fds[0], STDIN_FILENO) < 0) {
                              return 2;
                          }
                          return nothingPipedOnStandardInput() ? 1 : 0;  // a pipe is input
                      }),
              0);
}

}  // namespace
}  // namespace tarven
