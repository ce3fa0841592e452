#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tarven {

// One running app per user. The primary instance holds an exclusive lock on a file in the
// user's private runtime directory and listens on a local socket beside it; a later start
// finds the lock taken, sends the primary a request to bring its window to the front, and
// exits. The socket takes only that one request, from the same user, and carries no text.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The exact bytes of the one request.
    static constexpr char request[] = "raise\n";
    // At most this many connections are served at once; others are dropped at once.
    static constexpr int maxConnections = 8;

    // Drops a connection that has not sent the request within `idle`.
    explicit SingleInstance(std::chrono::milliseconds idle = std::chrono::milliseconds(2000))
        : idle_(idle) {}
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/<desktopId>.instance, or empty when there is no runtime directory.
    static QString socketPath(const QString& desktopId);

    // Makes this the primary instance for `path` by locking `path` + ".lock"; false when
    // another instance holds the lock. The lock lasts as long as this object.
    bool claim(const QString& path);

    // Asks the primary at `path` to come to the front, giving it up to `patience` to start
    // listening; true when it took the request.
    static bool forward(const QString& path,
                        std::chrono::milliseconds patience = std::chrono::milliseconds(5000));

    // Claims `path` and serves requests there, calling `raise` for each; false when another
    // instance is primary or the socket cannot listen. A socket file left at `path` belongs to
    // no live instance once the lock is held, so it is replaced.
    bool listen(const QString& path, std::function<void()> raise);

private:
    void serve();

    std::chrono::milliseconds idle_;
    int lock_ = -1;
    int server_ = -1;
    std::function<void()> raise_;
};

}  // namespace tarven
