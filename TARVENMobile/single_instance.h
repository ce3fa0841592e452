#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace tarven {

// One running app per user. A later start sends the first a request to bring its window to
// the front, over a local socket in the user's private runtime directory, and exits. The
// socket takes only that one request, from the same user, and carries no text.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The exact bytes of the one request.
    static constexpr char request[] = "raise\n";

    // $XDG_RUNTIME_DIR/<desktopId>.instance, or empty when there is no runtime directory.
    static QString socketPath(const QString& desktopId);

    // Asks a running instance at `path` to come to the front; true when one took the request.
    static bool forward(const QString& path);

    // Serves requests at `path`, calling `raise` for each; false when it cannot listen.
    bool listen(const QString& path, std::function<void()> raise);

private:
    void serve();

    QLocalServer* server_ = nullptr;
    std::function<void()> raise_;
};

}  // namespace tarven
