#include "qt_url_opener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

namespace tarven {

void QtURLOpener::open(const std::string& url, std::function<void(bool success)> completion) {
    // The text has passed the URL check already; parse it strictly so nothing is guessed.
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    const bool opened = target.isValid() && QDesktopServices::openUrl(target);
    queue_.async([completion = std::move(completion), opened] { completion(opened); });
}

}  // namespace tarven
