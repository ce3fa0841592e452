#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "core/file_descriptor.h"

namespace tarven {

// One running app per user. The primary instance holds an exclusive lock on a file in the
// user's private runtime directory and listens on a local socket beside it; a later start
// finds the lock taken, sends the primary a request to bring its window to the front, with the
// activation token its launcher gave it, waits for the primary's answer, and exits. The socket
// takes only that one request, from the same user, and carries no text.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The request: "raise\n", or "raise TOKEN\n" with the launcher's activation token.
    static constexpr std::string_view requestWord = "raise";
    // The primary's answer to each request it takes, once its window is on the way up.
    static constexpr std::string_view acknowledgement = "raised\n";
    // The longest token taken; a longer one, or one with a character outside printable ASCII
    // without space, is not passed on.
    static constexpr std::size_t maxTokenLength = 255;
    // Whether `token` may travel with the request.
    static bool isValidToken(std::string_view token);
    // At most this many connections are served at once. When all are taken, a new one makes
    // room by dropping the oldest that has sent nothing yet (the oldest of all when every one
    // has), so that no other client can keep a later start from being heard.
    static constexpr int maxConnections = 8;

    // Drops a connection that has not sent the request within `idle`.
    explicit SingleInstance(std::chrono::milliseconds idle = std::chrono::seconds(2))
        : idle_(idle) {}
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance() override;

    // Where the lock and the socket of `desktopId` live: in $XDG_RUNTIME_DIR when it is set,
    // absolute, and short enough for a socket's path; otherwise in `sharedTemporary`/tarven-UID,
    // made mode 0700 when missing and used only while it is a directory (not a link) of this
    // user's with mode 0700. Decided by the environment alone, so that two starts agree.
    // Throws std::runtime_error, whose what() says why, when no directory serves.
    static QString socketPath(const QString& desktopId,
                              const QString& sharedTemporary = QStringLiteral("/tmp"));

    // Makes this the primary instance for `path` by locking `path` + ".lock"; false when
    // another instance holds the lock. The lock lasts as long as this object. Throws
    // std::runtime_error when the lock file cannot be opened.
    bool claim(const QString& path);

    // Asks the primary at `path` to come to the front and waits, up to `patience` in all (for
    // it to start listening and to answer), for its acknowledgement; true when it came.
    static bool forward(const QString& path, std::string_view token = {},
                        std::chrono::milliseconds patience = std::chrono::seconds(3));

    // Claims `path` and serves requests there, calling `raise` with each request's activation
    // token (empty when none came), then acknowledging it; false when another instance is
    // primary. A socket file left at `path` belongs to no live instance once the lock is held,
    // so it is replaced. Throws std::runtime_error when the socket cannot listen.
    bool listen(const QString& path, std::function<void(const std::string& token)> raise);

    // How many connections are being served now.
    [[nodiscard]] int connectionsServed() const { return int(connections_.size()); }

private:
    class Connection;

    void serve();
    void makeRoom();

    std::chrono::milliseconds idle_;
    FileDescriptor lock_;
    FileDescriptor server_;
    std::function<void(const std::string&)> raise_;
    std::deque<Connection*> connections_;  // the oldest first
};

}  // namespace tarven
