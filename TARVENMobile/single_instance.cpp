#include "single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtGlobal>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace tarven {
namespace {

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

QString SingleInstance::socketPath(const QString& desktopId) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return {};
    }
    return runtime + QLatin1Char('/') + desktopId + QStringLiteral(".instance");
}

bool SingleInstance::forward(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kTimeoutMs) || !peerIsThisUser(socket)) {
        return false;
    }
    socket.write(request, qint64(std::strlen(request)));
    const bool sent = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen(const QString& path, std::function<void()> raise) {
    if (path.isEmpty()) {
        return false;
    }
    raise_ = std::move(raise);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(4);
    if (!server_->listen(path)) {
        // Nobody answered at this path a moment ago, so the socket file is left over.
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) {
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve() {
    while (auto* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const auto needed = qint64(std::strlen(request));
            if (socket->bytesAvailable() < needed) {
                return;
            }
            // Exactly the one request, or nothing at all happens.
            if (socket->read(needed + 1) == QByteArray(request)) {
                raise_();
            }
            socket->abort();
        });
    }
}

}  // namespace tarven
