#include "core/packet_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/build_config.h"
#include "core/core_texts.h"
#include "core/file_descriptor.h"
#include "core/packet_error.h"
#include "core/packet_policy.h"
#include "core/pending_packet_reader.h"
#include "core/system_calls.h"
#include "core/unicode_text.h"

namespace tarven {
namespace {

constexpr std::string_view kFilename = "pending-share.json";
// Temporary siblings: ".pending-share.json.<UUID>.tmp", locked by their writer while alive.
constexpr std::string_view kTempPrefix = ".pending-share.json.";
constexpr std::string_view kTempSuffix = ".tmp";

// Seconds between the Unix epoch and 2001-01-01T00:00:00Z.
constexpr double kReferenceDateOffset = 978307200.0;

[[noreturn]] void throwSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

[[noreturn]] void throwPacketError(std::string_view message) {
    throw PacketError(std::string(message));
}

// The store's descriptors close through its seam.
using StoreFile = BasicFileDescriptor<sys::close>;

// Removes a temporary file on every path that does not hand it over by rename.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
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

bool makeDirectories(const std::string& path) {
    for (std::size_t from = 1;;) {
        const std::size_t slash = path.find('/', from);
        const std::string prefix = path.substr(0, slash);
        if (sys::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        from = slash + 1;
    }
}

// This process's user, asked once: geteuid() is a system call, and a load needs it each time.
uid_t thisUser() noexcept {
    static const uid_t user = ::geteuid();
    return user;
}

// Where the app-group container is, without looking at it.
std::string containerLocation() {
    const auto home = stateHome();
    if (!home) {
        throwPacketError(core_texts::groupUnavailable);
    }
    return *home + "/" + PacketStore::appGroup();
}

// The app-group container, created mode 0700 on first use. Only a real directory of this
// user's serves, so that no other local user can plant or swap the packet; a looser mode is
// tightened to 0700.
std::string containerPath() {
    std::string directory = containerLocation();
    struct stat info {};
    if (sys::lstat(directory.c_str(), &info) != 0) {
        if (errno != ENOENT || !makeDirectories(directory) ||
            sys::lstat(directory.c_str(), &info) != 0) {
            throwPacketError(core_texts::groupUnavailable);
        }
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != thisUser()) {
        throwPacketError(core_texts::groupUnavailable);
    }
    if ((info.st_mode & 07777) != 0700 && sys::chmod(directory.c_str(), 0700) != 0) {
        throwPacketError(core_texts::groupUnavailable);
    }
    return directory;
}

// The pending file's path for a load. Its container is checked as containerPath() does once
// for each state home the environment names: a directory that passed belongs to this user, and
// only this user can change it, so the check need not cost every layout pass a path lookup.
const std::string& pendingPathForLoad() {
    thread_local std::string checkedState;
    thread_local std::string checkedHome;
    thread_local std::string pendingPath;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string_view stateNow = state != nullptr ? state : "";
    const std::string_view homeNow = home != nullptr ? home : "";
    if (pendingPath.empty() || stateNow != checkedState || homeNow != checkedHome) {
        pendingPath = containerPath() + "/" + std::string(kFilename);
        checkedState = stateNow;
        checkedHome = homeNow;
    }
    return pendingPath;
}

double secondsSinceReferenceDate() {
    const std::chrono::duration<double> sinceEpoch =
        std::chrono::system_clock::now().time_since_epoch();
    return sinceEpoch.count() - kReferenceDateOffset;
}

// Removes temporaries left by writers that died mid-save. A live writer holds the lock on
// its temporary for as long as the temporary has a name, so an unlocked one is abandoned.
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
        const StoreFile file(
            sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
        if (file.isOpen() && sys::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            sys::unlink(path.c_str());
        }
    }
    sys::closedir(listing);
}

void lock(int fd) {
    if (sys::flock(fd, LOCK_EX) != 0) {
        throwSystemError("Could not lock the pending shared packet");
    }
}

void writeAndSync(int fd, std::string_view document) {
    if (!writeAll<sys::write>(fd, document) || sys::fsync(fd) != 0) {
        throwSystemError("Could not write the pending shared packet");
    }
}

std::string temporaryName(const std::string& directory) {
    return directory + "/" + std::string(kTempPrefix) + Uuid::random().toString() +
           std::string(kTempSuffix);
}

// Whether a file system refused an unnamed file, or /proc is missing to name it.
bool unsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Writes the document into an unnamed file, which a killed writer leaves nowhere, and names it
// only once it is whole, locked and synced. Returns the named temporary, or nothing when the
// file system cannot make unnamed files.
std::optional<TemporaryFile> writeUnnamed(const std::string& directory, std::string_view document,
                                          StoreFile& file) {
    file = StoreFile(sys::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!file.isOpen()) {
        if (unsupported(errno)) {
            return std::nullopt;
        }
        throwSystemError("Could not create the pending shared packet");
    }
    lock(file.get());
    writeAndSync(file.get(), document);
    const std::string handle = "/proc/self/fd/" + std::to_string(file.get());
    TemporaryFile temporary(temporaryName(directory));
    if (sys::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, temporary.path().c_str(),
                    AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        temporary.release();
        if (error == ENOENT) {
            return std::nullopt;  // no /proc: take the named way
        }
        errno = error;
        throwSystemError("Could not create the pending shared packet");
    }
    return temporary;
}

// Creates a named temporary, locked before anything is written into it. A cleaner may remove
// the name in the moment before the lock; the writer then sees no link and starts again.
TemporaryFile writeNamed(const std::string& directory, std::string_view document, StoreFile& file) {
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        TemporaryFile temporary(temporaryName(directory));
        file = StoreFile(sys::open(temporary.path().c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.isOpen()) {
            temporary.release();  // not ours: O_EXCL refused it
            throwSystemError("Could not create the pending shared packet");
        }
        lock(file.get());
        struct stat info {};
        if (sys::fstat(file.get(), &info) != 0) {
            throwSystemError("Could not create the pending shared packet");
        }
        if (info.st_nlink == 0 && attempt < kAttempts) {
            temporary.release();  // already gone
            continue;
        }
        writeAndSync(file.get(), document);
        return temporary;
    }
}

// Replaces the pending file whole: a reader sees the earlier file or the new one, never a part.
void writeAtomically(const std::string& directory, std::string_view document) {
    removeAbandonedTemporaries(directory);
    const std::string target = directory + "/" + std::string(kFilename);
    StoreFile file;
    std::optional<TemporaryFile> temporary = writeUnnamed(directory, document, file);
    if (!temporary) {
        temporary.emplace(writeNamed(directory, document, file));
    }
    if (sys::rename(temporary->path().c_str(), target.c_str()) != 0) {
        throwSystemError("Could not replace the pending shared packet");
    }
    temporary->release();
    file.reset();
    // The new file is in place; syncing the directory only hastens the rename to disk, and its
    // failure must not report a save that happened as failed.
    const StoreFile parent(sys::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (parent.isOpen()) {
        sys::fsync(parent.get());
    }
}

// Reads at most PacketStore::readLimit bytes into a buffer padded for the JSON reader and kept
// per thread, so that a load allocates and faults in nothing once it has seen the size.
std::string_view readBounded(int fd, std::size_t expectedSize) {
    thread_local std::string buffer;
    const auto reserve = [](std::size_t capacity) {
        if (buffer.size() < capacity + detail::readerPadding()) {
            buffer.resize(capacity + detail::readerPadding());
        }
    };
    std::size_t capacity = std::min(expectedSize, PacketStore::fileLimit) + 1;
    reserve(capacity);
    std::size_t length = 0;
    while (length < PacketStore::readLimit) {
        if (length == capacity) {
            capacity = PacketStore::readLimit;  // the file grew since it was examined
            reserve(capacity);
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
    return {buffer.data(), length};
}

}  // namespace

std::string PacketStore::appGroup() {
    return std::string(config::appGroup);
}

PendingPacket PacketStore::save(std::string_view text) {
    PacketPolicy::text(text);
    if (!unicode::isValidUtf8(text)) {
        throwPacketError(core_texts::notUtf8);
    }
    PendingPacket packet{Uuid::random(), std::string(text), secondsSinceReferenceDate()};
    const std::string document = encode(packet);
    writeAtomically(containerPath(), document);
    return packet;
}

std::optional<PendingPacket> PacketStore::load() {
    const std::string& path = pendingPathForLoad();
    // Never blocks, whatever stands at the path: a FIFO opens at once and is then refused.
    const StoreFile file(
        sys::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!file.isOpen()) {
        if (errno == ENOENT) {
            containerPath();  // made again if it went, and checked anew
            return std::nullopt;
        }
        if (errno == ELOOP) {
            // A link whose target cannot be reached counts as no packet; any other is refused.
            struct stat target {};
            if (sys::stat(path.c_str(), &target) != 0) {
                return std::nullopt;
            }
            throwPacketError(core_texts::notBounded);
        }
        throwSystemError("Could not open the pending shared packet");
    }
    struct stat info {};
    if (sys::fstat(file.get(), &info) != 0) {
        throwSystemError("Could not examine the pending shared packet");
    }
    if (!S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > fileLimit) {
        throwPacketError(core_texts::notBounded);
    }
    if (info.st_uid != thisUser()) {
        throwPacketError(core_texts::foreignPacket);
    }
    const std::string_view document =
        readBounded(file.get(), static_cast<std::size_t>(info.st_size));
    if (document.size() > fileLimit) {
        throwPacketError(core_texts::tooLarge);
    }
    PendingPacket packet = detail::decodePadded(document);
    PacketPolicy::text(packet.text);
    return packet;
}

void PacketStore::clear() {
    const std::string directory = containerPath();
    const std::string path = directory + "/" + std::string(kFilename);
    struct stat info {};
    if (sys::stat(path.c_str(), &info) == 0 && sys::unlink(path.c_str()) != 0) {
        throwSystemError("Could not delete the pending shared packet");
    }
    // Nothing that holds a text stays behind: a killed writer's temporary goes too. A dangling
    // link counts as nothing.
    removeAbandonedTemporaries(directory);
}

}  // namespace tarven
