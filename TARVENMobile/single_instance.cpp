/*
 * Keeps one primary instance by means of a file lock, and lets later starts signal it over a local
 * socket. The lock alone decides who is primary; the socket only carries the request. The claiming
 * side needs a running event loop to serve, while the forwarding side uses blocking waits and
 * needs none.
 */
#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarven {
namespace {

// Bounds each blocking wait in forward separately, once for connecting and once for writing.
constexpr int kTimeoutMs = 1000;

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                        &length) == 0 &&
           credentials.uid == ::getuid();
}

}  // namespace

// Closing the descriptor drops the lock. The lock file stays, since unlinking it could let two
// processes lock different files under the same name.
SingleInstance::~SingleInstance() {
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

QString SingleInstance::socketPath(const QString& desktopId) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative directory counts as missing, because the path would then depend on where each
    // process was started.
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return {};
    }
    return runtime + QLatin1Char('/') + desktopId + QStringLiteral(".instance");
}

bool SingleInstance::claim(const QString& path) {
    // A repeated claim succeeds whatever path is given, which lets listen follow an earlier claim.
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
    // The attempt does not wait for a holder. The kernel drops the lock when its process ends,
    // even by a crash, so a leftover file does not block a new start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lock_ = fd;
    return true;
}

// Tries at least once, even with no patience, as the deadline is checked only after a failed
// attempt. An attempt begun just before the deadline can overrun it by up to a second. True means
// the bytes were written; no reply is awaited.
bool SingleInstance::forward(const QString& path, std::chrono::milliseconds patience) {
    if (path.isEmpty()) {
        return false;
    }
    // The primary may have taken its lock a moment ago and not be listening yet.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(path, QIODevice::WriteOnly);
        if (socket.waitForConnected(kTimeoutMs)) {
            if (!peerIsThisUser(socket)) {
                return false;
            }
            socket.write(request, qint64(std::strlen(request)));
            const bool sent = socket.waitForBytesWritten(kTimeoutMs);
            socket.disconnectFromServer();
            return sent;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::listen(const QString& path, std::function<void()> raise) {
    if (!claim(path)) {
        return false;
    }
    raise_ = std::move(raise);
    server_ = new QLocalServer(this);
    // Access is limited to this user before listen creates the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(maxConnections);
    QLocalServer::removeServer(path);  // ours to replace: the lock is held
    if (!server_->listen(path)) {
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (auto* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (connections_ >= maxConnections || !peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        // Counting down on destruction happens once per socket, however it ends. Refused sockets
        // never reach this point and were not counted.
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        // A connection that says nothing is dropped, so none can hold a slot for long.
        QTimer::singleShot(idle_, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const auto needed = qint64(std::strlen(request));
            // A partial request such as "rai" waits here for the rest, until the idle timer ends
            // it.
            if (socket->bytesAvailable() < needed) {
                return;
            }
            // Exactly the one request, or nothing at all happens.
            if (socket->read(needed + 1) == QByteArray(request)) {
                raise_();
            }
            socket->abort();
            socket->deleteLater();
        });
    }
}

}  // namespace tarven
