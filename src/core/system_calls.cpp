#include "core/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace tarven::sys {

int open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t read(int fd, void* buffer, std::size_t count) {
    return ::read(fd, buffer, count);
}
ssize_t write(int fd, const void* buffer, std::size_t count) {
    return ::write(fd, buffer, count);
}
int close(int fd) {
    return ::close(fd);
}
int fsync(int fd) {
    return ::fsync(fd);
}
int flock(int fd, int operation) {
    return ::flock(fd, operation);
}
int fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int lstat(const char* path, struct stat* info) {
    return ::lstat(path, info);
}
int mkdir(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}
int chmod(const char* path, mode_t mode) {
    return ::chmod(path, mode);
}
int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    return ::linkat(fromDirectory, from, toDirectory, to, flags);
}
int rename(const char* from, const char* to) {
    return std::rename(from, to);
}
int unlink(const char* path) {
    return ::unlink(path);
}
DIR* opendir(const char* path) {
    return ::opendir(path);
}
struct dirent* readdir(DIR* directory) {
    return ::readdir(directory);
}
int closedir(DIR* directory) {
    return ::closedir(directory);
}

}  // namespace tarven::sys
