#include "packet_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>

#include "build_config.h"
#include "packet_error.h"
#include "packet_policy.h"
#include "pending_packet_reader.h"
#include "system_calls.h"
#include "unicode_text.h"

namespace tarven {
namespace {

constexpr std::string_view kFilename = "pending-share.json";
// Temporary siblings: ".pending-share.json.<UUID>.tmp", locked by their writer while alive.
constexpr std::string_view kTempPrefix = ".pending-share.json.";
constexpr std::string_view kTempSuffix = ".tmp";

constexpr std::string_view kUnavailable =
    "The shared app group is unavailable. Check the app and Share Extension entitlements.";
constexpr std::string_view kNotBounded = "The pending shared packet is not a bounded regular file.";
constexpr std::string_view kTooLarge = "The shared packet is too large.";
constexpr std::string_view kNotUtf8 = "Only UTF-8 plain text can be saved.";

// Seconds between the Unix epoch and 2001-01-01T00:00:00Z.
constexpr double kReferenceDateOffset = 978307200.0;

[[noreturn]] void throwSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

[[noreturn]] void throwPacketError(std::string_view message) {
    throw PacketError(std::string(message));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // A close error is ignored: nothing read or already synced depends on it.
    ~FileDescriptor() { reset(); }

    [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }
    [[nodiscard]] int get() const noexcept { return fd_; }
    void reset() noexcept {
        if (fd_ >= 0) {
            const int saved = errno;
            sys::close(fd_);
            errno = saved;
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// Removes a temporary file on every path that does not hand it over by rename.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) {
            const int saved = errno;
            sys::unlink(path_.c_str());
            errno = saved;
        }
    }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    void release() noexcept { path_.clear(); }

private:
    std::string path_;
};

std::optional<std::string> stateHome() {
    // Relative values are invalid by the XDG base directory rules and are ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return std::string(state);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state";
    }
    return std::nullopt;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return sys::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeDirectories(const std::string& path) {
    for (std::size_t from = 1;;) {
        const std::size_t slash = path.find('/', from);
        const std::string prefix = path.substr(0, slash);
        if (sys::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
        from = slash + 1;
    }
    return isDirectory(path);
}

// Where the app-group container is, without looking at it.
std::string containerLocation() {
    const auto home = stateHome();
    if (!home) {
        throwPacketError(kUnavailable);
    }
    return *home + "/" + PacketStore::appGroup();
}

// The app-group container, created mode 0700 on first use.
std::string containerPath() {
    std::string directory = containerLocation();
    struct stat info {};
    if (sys::stat(directory.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            throwPacketError(kUnavailable);
        }
        return directory;
    }
    if (errno != ENOENT || !makeDirectories(directory)) {
        throwPacketError(kUnavailable);
    }
    return directory;
}

std::string filePath() {
    return containerPath() + "/" + std::string(kFilename);
}

double secondsSinceReferenceDate() {
    const std::chrono::duration<double> sinceEpoch =
        std::chrono::system_clock::now().time_since_epoch();
    return sinceEpoch.count() - kReferenceDateOffset;
}

// Removes temporaries left by writers that died mid-save. A live writer holds the lock on
// its temporary from creation until the rename, so an unlocked one is abandoned.
void removeAbandonedTemporaries(const std::string& directory) {
    DIR* listing = sys::opendir(directory.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = sys::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) {
            continue;
        }
        const std::string path = directory + "/" + std::string(name);
        const FileDescriptor file(
            sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
        if (file.isOpen() && sys::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            sys::unlink(path.c_str());
        }
    }
    sys::closedir(listing);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = sys::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwSystemError("Could not write the pending shared packet");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Replaces the pending file whole: a reader sees the earlier file or the new one, never a part.
void writeAtomically(const std::string& directory, std::string_view document) {
    removeAbandonedTemporaries(directory);
    const std::string target = directory + "/" + std::string(kFilename);
    TemporaryFile temporary(directory + "/" + std::string(kTempPrefix) + Uuid::random().toString() +
                            std::string(kTempSuffix));
    FileDescriptor file(sys::open(temporary.path().c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen()) {
        temporary.release();  // not ours: O_EXCL refused it
        throwSystemError("Could not create the pending shared packet");
    }
    if (sys::flock(file.get(), LOCK_EX) != 0) {
        throwSystemError("Could not lock the pending shared packet");
    }
    writeAll(file.get(), document);
    if (sys::fsync(file.get()) != 0) {
        throwSystemError("Could not write the pending shared packet");
    }
    if (sys::rename(temporary.path().c_str(), target.c_str()) != 0) {
        throwSystemError("Could not replace the pending shared packet");
    }
    temporary.release();
    file.reset();
    // The new file is in place; syncing the directory only hastens the rename to disk, and its
    // failure must not report a save that happened as failed.
    const FileDescriptor parent(
        sys::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (parent.isOpen()) {
        sys::fsync(parent.get());
    }
}

// Reads at most PacketStore::readLimit bytes, into a buffer padded for the JSON reader.
std::string readBounded(int fd, std::size_t expectedSize, std::size_t& length) {
    std::size_t capacity = std::min(expectedSize, PacketStore::fileLimit) + 1;
    std::string buffer(capacity + detail::readerPadding(), '\0');
    length = 0;
    while (length < PacketStore::readLimit) {
        if (length == capacity) {
            capacity = PacketStore::readLimit;  // the file grew since it was examined
            buffer.resize(capacity + detail::readerPadding());
        }
        const std::size_t wanted = capacity - length;
        const ssize_t got = sys::read(fd, buffer.data() + length, wanted);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwSystemError("Could not read the pending shared packet");
        }
        length += static_cast<std::size_t>(got);
        // A regular file gives fewer bytes than asked only at its end.
        if (static_cast<std::size_t>(got) < wanted) {
            break;
        }
    }
    return buffer;
}

}  // namespace

std::string PacketStore::appGroup() {
    return "group." + std::string(config::baseIdentifier);
}

PendingPacket PacketStore::save(std::string_view text) {
    PacketPolicy::text(text);
    if (!unicode::isValidUtf8(text)) {
        throwPacketError(kNotUtf8);
    }
    PendingPacket packet{Uuid::random(), std::string(text), secondsSinceReferenceDate()};
    const std::string document = encode(packet);
    writeAtomically(containerPath(), document);
    return packet;
}

std::optional<PendingPacket> PacketStore::load() {
    // The file is examined first: when it is there, so is the container, and the usual load
    // spends no call on finding it.
    const std::string path = containerLocation() + "/" + std::string(kFilename);
    struct stat info {};
    if (sys::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            containerPath();  // creates the container, or reports it unavailable
            return std::nullopt;
        }
        throwSystemError("Could not examine the pending shared packet");
    }
    if (S_ISLNK(info.st_mode)) {
        // A link whose target cannot be reached counts as no packet; any other is refused.
        struct stat target {};
        if (sys::stat(path.c_str(), &target) != 0) {
            return std::nullopt;
        }
        throwPacketError(kNotBounded);
    }
    if (!S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > fileLimit) {
        throwPacketError(kNotBounded);
    }
    const FileDescriptor file(sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
    if (!file.isOpen()) {
        throwSystemError("Could not open the pending shared packet");
    }
    std::size_t length = 0;
    const std::string buffer =
        readBounded(file.get(), static_cast<std::size_t>(info.st_size), length);
    if (length > fileLimit) {
        throwPacketError(kTooLarge);
    }
    PendingPacket packet = detail::decodePadded(std::string_view(buffer.data(), length));
    PacketPolicy::text(packet.text);
    return packet;
}

void PacketStore::clear() {
    const std::string path = filePath();
    struct stat info {};
    if (sys::stat(path.c_str(), &info) != 0) {
        return;  // nothing there; a dangling link counts as nothing
    }
    if (sys::unlink(path.c_str()) != 0) {
        throwSystemError("Could not delete the pending shared packet");
    }
}

}  // namespace tarven
