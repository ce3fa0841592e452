#pragma once

#include <cstddef>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

// The packet store's only door to the operating system. Each function has the POSIX
// contract of its namesake (result and errno); tests link their own definitions to make
// any chosen call fail.
namespace tarven::sys {

int open(const char* path, int flags, mode_t mode);
ssize_t read(int fd, void* buffer, std::size_t count);
ssize_t write(int fd, const void* buffer, std::size_t count);
int close(int fd);
int fsync(int fd);
int flock(int fd, int operation);
int fstat(int fd, struct stat* info);
int stat(const char* path, struct stat* info);
int lstat(const char* path, struct stat* info);
int mkdir(const char* path, mode_t mode);
int chmod(const char* path, mode_t mode);
int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
int rename(const char* from, const char* to);
int unlink(const char* path);
DIR* opendir(const char* path);
struct dirent* readdir(DIR* directory);
int closedir(DIR* directory);

}  // namespace tarven::sys
