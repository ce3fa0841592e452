#include "platform/qt/qt_url_opener.h"

#include "platform/qt/launcher.h"

namespace tarven {

void QtURLOpener::open(const std::string& url, std::function<void(bool success)> completion) {
    // The checked URL goes over exactly as checked, as one argument; nothing re-encodes it.
    launch(launcher_, {url}, patience_, std::move(completion));
}

}  // namespace tarven
