#include "app/tarven_mobile_app.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include "app/review_window.h"
#include "platform/qt/activation.h"
#include "platform/qt/qt_scenes.h"

namespace tarven {

ReviewWindow* TARVENMobileApp::openWindow() {
    auto* window = new ReviewWindow(services_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* newWindow = new QAction(ReviewWindow::tr("New Window"), window);
    newWindow->setShortcut(QKeySequence::New);
    QObject::connect(newWindow, &QAction::triggered, window, [this] { openWindow(); });
    window->addAction(newWindow);
    auto* quit = new QAction(ReviewWindow::tr("Quit"), window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    window->addAction(quit);
    scenes_.add(window);
    std::erase_if(windows_, [](const QPointer<ReviewWindow>& w) { return w == nullptr; });
    windows_.emplace_back(window);
    window->show();
    return window;
}

void TARVENMobileApp::raise(const QString& token) {
    std::erase_if(windows_, [](const QPointer<ReviewWindow>& w) { return w == nullptr; });
    if (windows_.empty()) {
        openWindow();
        return;
    }
    activation::activate(*windows_.back(), token);
}

}  // namespace tarven
