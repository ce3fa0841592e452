#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarven {

// One running app per user. The primary instance holds an exclusive lock on a file in the
// user's private runtime directory and listens on a local socket beside it; a later start
// finds the lock taken, sends the primary a request to bring its window to the front, with the
// activation token its launcher gave it, and exits. The socket takes only that one request,
// from the same user, and carries no text.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The request: "raise\n", or "raise TOKEN\n" with the launcher's activation token.
    static constexpr std::string_view requestWord = "raise";
    // The longest token taken; a longer one, or one with a character outside printable ASCII
    // without space, is not passed on.
    static constexpr std::size_t maxTokenLength = 255;
    // Whether `token` may travel with the request.
    static bool isValidToken(std::string_view token);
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
    static bool forward(const QString& path, std::string_view token = {},
                        std::chrono::milliseconds patience = std::chrono::milliseconds(5000));

    // Claims `path` and serves requests there, calling `raise` with each request's activation
    // token (empty when none came); false when another
    // instance is primary or the socket cannot listen. A socket file left at `path` belongs to
    // no live instance once the lock is held, so it is replaced.
    bool listen(const QString& path, std::function<void(const std::string& token)> raise);

private:
    void serve();

    std::chrono::milliseconds idle_;
    int lock_ = -1;
    int server_ = -1;
    std::function<void(const std::string&)> raise_;
};

}  // namespace tarven
