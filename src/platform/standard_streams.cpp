#include "platform/standard_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "core/file_descriptor.h"

namespace tarven {

void openStandardStreams() noexcept {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() takes the lowest free descriptor, which is this one.
            FileDescriptor reopened(::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
            if (reopened.get() == fd) {
                (void)reopened.release();  // it is the standard stream now, for the whole run
            }
        }
    }
}

bool nothingPipedOnStandardInput() noexcept {
    if (::isatty(STDIN_FILENO) != 0) {
        return true;
    }
    struct stat info {};
    return ::fstat(STDIN_FILENO, &info) == 0 && S_ISCHR(info.st_mode) &&
           info.st_rdev == makedev(1, 3);
}

}  // namespace tarven
