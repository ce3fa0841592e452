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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarven {
namespace {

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

// One connection to the primary: it reads at most one request's worth, then closes.
class Connection final : public QObject {
public:
    Connection(int fd, std::chrono::milliseconds idle,
               std::function<void(const std::string&)> raise, QObject* parent)
        : QObject(parent), fd_(fd), raise_(std::move(raise)) {
        auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
        // A connection that says nothing is dropped, so none can hold a slot for long.
        QTimer::singleShot(idle, this, [this] { end(); });
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() override { ::close(fd_); }

private:
    void readSome() {
        char chunk[64];
        for (;;) {
            const std::size_t room = kMaxRequest + 1 - std::size_t(received_.size());
            const ssize_t got = ::recv(fd_, chunk, std::min(room, sizeof chunk), MSG_DONTWAIT);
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
            const bool ended = got == 0;
            const bool waiting = got < 0 && errno == EAGAIN;
            // Exactly one request, and nothing after it, or nothing at all happens.
            const auto token = tokenOf(std::string_view(received_.constData(), received_.size()));
            if ((ended || waiting) && token) {
                raise_(*token);
                return end();
            }
            if (!waiting || received_.endsWith('\n')) {
                return end();
            }
            return;  // the rest has not arrived yet
        }
    }
    void end() {
        if (!ended_) {
            ended_ = true;
            deleteLater();
        }
    }

    int fd_;
    std::function<void(const std::string&)> raise_;
    QByteArray received_;
    bool ended_ = false;
};

}  // namespace

SingleInstance::~SingleInstance() {
    if (server_ >= 0) {
        ::close(server_);
    }
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

QString SingleInstance::socketPath(const QString& desktopId) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return {};
    }
    return runtime + QLatin1Char('/') + desktopId + QStringLiteral(".instance");
}

bool SingleInstance::claim(const QString& path) {
    if (lock_ >= 0) {
        return true;
    }
    if (path.isEmpty()) {
        return false;
    }
    // Close-on-exec, so that nothing the app starts holds the lock after it has quit.
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    const int fd =
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lock_ = fd;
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
    // The primary may have taken its lock a moment ago and not be listening yet.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            std::string request(requestWord);
            if (isValidToken(token)) {
                request += ' ';
                request += token;
            }
            request += '\n';
            const bool sent = peerIsThisUser(fd) && ::send(fd, request.data(), request.size(),
                                                           MSG_NOSIGNAL) == ssize_t(request.size());
            ::close(fd);
            return sent;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::listen(const QString& path,
                            std::function<void(const std::string& token)> raise) {
    const auto address = addressOf(path);
    if (!address || !claim(path)) {
        return false;
    }
    raise_ = std::move(raise);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    ::unlink(address->sun_path);  // ours to replace: the lock is held
    // Only this user may connect: the socket file is made without group or other access.
    const mode_t previous = ::umask(0077);
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, maxConnections) != 0) {
        ::close(fd);
        return false;
    }
    server_ = fd;
    auto* notifier = new QSocketNotifier(server_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve() {
    for (;;) {
        const int fd = ::accept4(server_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // none left, or out of descriptors: nothing is kept waiting on us
        }
        if (findChildren<Connection*>(Qt::FindDirectChildrenOnly).size() >= maxConnections ||
            !peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        new Connection(
            fd, idle_, [this](const std::string& token) { raise_(token); }, this);
    }
}

}  // namespace tarven
