#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/app_texts.h"

namespace tarven {
namespace {

using Clock = std::chrono::steady_clock;

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

// The socket address of `path`, or nothing when it does not fit.
std::optional<sockaddr_un> addressOf(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

// The longest request: the word, a space, the longest token and the line feed.
constexpr std::size_t kMaxRequest =
    SingleInstance::requestWord.size() + 1 + SingleInstance::maxTokenLength + 1;

// The token a whole request carries: empty for "raise\n", nothing for anything but a request.
std::optional<std::string> tokenOf(std::string_view received) {
    if (!received.ends_with('\n') || !received.starts_with(SingleInstance::requestWord)) {
        return std::nullopt;
    }
    std::string_view rest = received.substr(SingleInstance::requestWord.size());
    rest.remove_suffix(1);
    if (rest.empty()) {
        return std::string();
    }
    if (!rest.starts_with(' ') || !SingleInstance::isValidToken(rest.substr(1))) {
        return std::nullopt;
    }
    return std::string(rest.substr(1));
}

[[noreturn]] void refuse(const std::string& sentence) {
    throw std::runtime_error(sentence);
}

// The time left until `deadline`, in whole milliseconds for poll(), never negative.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Connects to `address` once the primary listens there, trying again until `deadline`: the
// primary may have taken its lock a moment ago. Returns the connected socket, or none.
FileDescriptor connectBy(const sockaddr_un& address, Clock::time_point deadline) {
    for (;;) {
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.isOpen()) {
            return fd;
        }
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return fd;
        }
        fd.reset();
        const int left = millisecondsUntil(deadline);
        if (left == 0) {
            return fd;
        }
        QThread::msleep(std::min(left, 50));
    }
}

// Reads the primary's answer on `fd` until `deadline`; true when it is the acknowledgement.
bool acknowledged(int fd, Clock::time_point deadline) {
    std::string answer;
    while (answer.size() < SingleInstance::acknowledgement.size()) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;  // no answer in time
        }
        char chunk[16];
        const std::size_t wanted =
            std::min(sizeof chunk, SingleInstance::acknowledgement.size() - answer.size());
        const ssize_t got = ::recv(fd, chunk, wanted, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;  // closed without an answer
        }
        answer.append(chunk, std::size_t(got));
    }
    return answer == SingleInstance::acknowledgement;
}

}  // namespace

// One connection to the primary: it reads at most one request's worth, answers a request,
// then closes.
class SingleInstance::Connection final : public QObject {
public:
    Connection(FileDescriptor fd, SingleInstance& owner)
        : QObject(&owner),
          fd_(std::move(fd)),
          owner_(owner),
          notifier_(fd_.get(), QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readSome(); });
        // A connection that says nothing is dropped, so none can hold a slot for long.
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] { end(); });
        idle_.start(owner.idle_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() override { close(); }

    // Whether anything has arrived on it.
    [[nodiscard]] bool heard() const { return !received_.isEmpty(); }
    [[nodiscard]] bool ended() const { return !fd_.isOpen(); }

    // Takes what has arrived; serves a whole request, and drops anything else.
    void readSome() {
        char chunk[64];
        while (!ended()) {
            const std::size_t room = kMaxRequest + 1 - std::size_t(received_.size());
            const ssize_t got =
                ::recv(fd_.get(), chunk, std::min(room, sizeof chunk), MSG_DONTWAIT);
            if (got > 0) {
                received_.append(chunk, got);
                if (std::size_t(received_.size()) > kMaxRequest) {
                    return end();  // longer than any request: nothing happens
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            const bool closed = got == 0;
            const bool waiting = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            // Exactly one request, and nothing after it, or nothing at all happens.
            const auto token = tokenOf(std::string_view(received_.constData(), received_.size()));
            if ((closed || waiting) && token) {
                owner_.raise_(*token);
                // The client waits for this line; one that left already misses nothing.
                ::send(fd_.get(), acknowledgement.data(), acknowledgement.size(),
                       MSG_DONTWAIT | MSG_NOSIGNAL);
                return end();
            }
            if (!waiting || received_.endsWith('\n')) {
                return end();
            }
            return;  // the rest has not arrived yet
        }
    }

    // Closes the connection at once, so that no descriptor outlives its slot; the object goes
    // when the event loop next runs.
    void end() {
        if (!ended()) {
            close();
            deleteLater();
        }
    }

private:
    void close() {
        if (ended()) {
            return;
        }
        notifier_.setEnabled(false);
        idle_.stop();
        fd_.reset();
        auto& connections = owner_.connections_;
        connections.erase(std::remove(connections.begin(), connections.end(), this),
                          connections.end());
    }

    FileDescriptor fd_;
    SingleInstance& owner_;
    QSocketNotifier notifier_;
    QTimer idle_;
    QByteArray received_;
};

SingleInstance::~SingleInstance() {
    // The connections are children: they go before the members they touch.
    qDeleteAll(std::vector<Connection*>(connections_.begin(), connections_.end()));
}

QString SingleInstance::socketPath(const QString& desktopId, const QString& sharedTemporary) {
    const QString name = desktopId + QStringLiteral(".instance");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        QString path = runtime + QLatin1Char('/') + name;
        if (addressOf(path)) {
            return path;
        }
    }
    // No private runtime directory to use: a folder of this user's alone in the shared one.
    const QString folder =
        sharedTemporary + QStringLiteral("/tarven-") + QString::number(::getuid());
    const QByteArray folderBytes = QFile::encodeName(folder);
    if (::mkdir(folderBytes.constData(), 0700) != 0 && errno != EEXIST) {
        refuse(app_texts::instanceFolderUnmade(folderBytes.toStdString(), std::strerror(errno)));
    }
    struct stat info {};
    if (::lstat(folderBytes.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 07777) != 0700) {
        refuse(app_texts::instanceFolderRefused(folderBytes.toStdString()));
    }
    QString path = folder + QLatin1Char('/') + name;
    if (!addressOf(path)) {
        refuse(app_texts::instancePathTooLong(QFile::encodeName(path).toStdString()));
    }
    return path;
}

bool SingleInstance::claim(const QString& path) {
    if (lock_.isOpen()) {
        return true;
    }
    // Close-on-exec, so that nothing the app starts holds the lock after it has quit.
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    FileDescriptor fd(
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!fd.isOpen()) {
        refuse(app_texts::instanceLockUnopened(lockPath.toStdString(), std::strerror(errno)));
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        refuse(app_texts::instanceLockUnopened(lockPath.toStdString(), std::strerror(errno)));
    }
    lock_ = std::move(fd);
    return true;
}

bool SingleInstance::isValidToken(std::string_view token) {
    return !token.empty() && token.size() <= maxTokenLength &&
           std::ranges::all_of(token, [](char c) { return c > 0x20 && c < 0x7F; });
}

bool SingleInstance::forward(const QString& path, std::string_view token,
                             std::chrono::milliseconds patience) {
    const auto address = addressOf(path);
    if (!address) {
        return false;
    }
    const auto deadline = Clock::now() + patience;
    const FileDescriptor fd = connectBy(*address, deadline);
    if (!fd.isOpen()) {
        return false;
    }
    std::string request(requestWord);
    if (isValidToken(token)) {
        request += ' ';
        request += token;
    }
    request += '\n';
    return peerIsThisUser(fd.get()) &&
           ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) ==
               ssize_t(request.size()) &&
           acknowledged(fd.get(), deadline);
}

bool SingleInstance::listen(const QString& path,
                            std::function<void(const std::string& token)> raise) {
    const auto address = addressOf(path);
    if (!address) {
        refuse(app_texts::instancePathTooLong(QFile::encodeName(path).toStdString()));
    }
    if (!claim(path)) {
        return false;
    }
    raise_ = std::move(raise);
    const auto failed = [&path] {
        refuse(app_texts::instanceSocketUnmade(QFile::encodeName(path).toStdString(),
                                               std::strerror(errno)));
    };
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.isOpen()) {
        failed();
    }
    ::unlink(address->sun_path);  // ours to replace: the lock is held
    // Only this user may connect: the socket file is made without group or other access.
    const mode_t previous = ::umask(0077);
    const bool bound =
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd.get(), maxConnections) != 0) {
        failed();
    }
    server_ = std::move(fd);
    auto* notifier = new QSocketNotifier(server_.get(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve() {
    for (;;) {
        FileDescriptor fd(::accept4(server_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.isOpen()) {
            return;  // none left, or out of descriptors: nothing is kept waiting on us
        }
        if (!peerIsThisUser(fd.get())) {
            continue;
        }
        makeRoom();
        connections_.push_back(new Connection(std::move(fd), *this));
    }
}

void SingleInstance::makeRoom() {
    if (int(connections_.size()) < maxConnections) {
        return;
    }
    // A request that has arrived is served, not dropped.
    for (Connection* connection : std::vector(connections_.begin(), connections_.end())) {
        connection->readSome();
    }
    if (int(connections_.size()) < maxConnections) {
        return;
    }
    const auto silent = std::ranges::find_if(
        connections_, [](const Connection* connection) { return !connection->heard(); });
    (silent != connections_.end() ? *silent : connections_.front())->end();
}

}  // namespace tarven
