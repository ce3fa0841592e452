/*
 * Opens review windows that share one set of services, each with its own action for opening
 * another.
 */
#include "tarven_mobile_app.h"

#include <QAction>
#include <QKeySequence>

#include "qt_scenes.h"
#include "review_window.h"

namespace tarven {

ReviewWindow* TARVENMobileApp::openWindow() {
    auto* window = new ReviewWindow(services_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* newWindow = new QAction(ReviewWindow::tr("New Window"), window);
    newWindow->setShortcut(QKeySequence::New);
    // The action belongs to its window and goes with it, but the lambda uses this object, which
    // must outlive the windows.
    QObject::connect(newWindow, &QAction::triggered, window, [this] { openWindow(); });
    window->addAction(newWindow);
    scenes_.add(window, window->rootWidget());
    window->show();
    return window;
}

}  // namespace tarven
