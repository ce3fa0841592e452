/*
 * Starts the review app, or hands over to the one already running. The instance lock is settled
 * before any service or window exists; the first window then opens, and requests from later starts
 * are served by the event loop.
 */
#include <QApplication>

#include "build_config.h"
#include "qt_main_queue.h"
#include "qt_pasteboard.h"
#include "qt_scenes.h"
#include "qt_share_sheet.h"
#include "qt_url_opener.h"
#include "single_instance.h"
#include "standard_streams.h"
#include "tarven_mobile_app.h"

int main(int argc, char** argv) {
    tarven::openStandardStreams();
    // Nothing is logged: the status line is the one place outcomes are reported.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TARVEN"));
    const QString desktopId = QString::fromUtf8(tarven::config::baseIdentifier.data(),
                                                qsizetype(tarven::config::baseIdentifier.size()));
    QApplication::setDesktopFileName(desktopId);

    // A second start, from a launcher or its shortcut action, raises the running app instead.
    const QString instancePath = tarven::SingleInstance::socketPath(desktopId);
    tarven::SingleInstance instance;
    // With no runtime directory the path is empty and the app simply starts without this check.
    // Otherwise a failed claim ends this process, with status 0 if the request was sent and 1 if
    // not.
    if (!instancePath.isEmpty() && !instance.claim(instancePath)) {
        return tarven::SingleInstance::forward(instancePath) ? 0 : 1;
    }

    tarven::QtMainQueue queue;
    tarven::QtSceneRegistry scenes;
    tarven::QtShareSheetFactory shareSheets;
    tarven::QtPasteboard pasteboard;
    tarven::QtURLOpener urlOpener;
    // The app is declared after the services it uses, so it is destroyed before them.
    tarven::TARVENMobileApp app({queue, scenes, shareSheets, pasteboard, urlOpener}, scenes);
    app.openWindow();
    // Listening begins after the first window is open, so a request finds one to raise. The lock
    // claimed above is reused.
    instance.listen(instancePath, [&app] { app.raise(); });
    QApplication::exec();
    return 0;
}
