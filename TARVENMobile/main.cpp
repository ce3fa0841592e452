#include <QApplication>

#include "build_config.h"
#include "qt_main_queue.h"
#include "qt_pasteboard.h"
#include "qt_scenes.h"
#include "qt_share_sheet.h"
#include "qt_url_opener.h"
#include "tarven_mobile_app.h"

int main(int argc, char** argv) {
    // Nothing is logged: the status line is the one place outcomes are reported.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TARVEN"));
    QApplication::setDesktopFileName(QString::fromUtf8(
        tarven::config::baseIdentifier.data(), qsizetype(tarven::config::baseIdentifier.size())));

    tarven::QtMainQueue queue;
    tarven::QtSceneRegistry scenes;
    tarven::QtShareSheetFactory shareSheets;
    tarven::QtPasteboard pasteboard;
    tarven::QtURLOpener urlOpener(queue);
    tarven::TARVENMobileApp app({queue, scenes, shareSheets, pasteboard, urlOpener}, scenes);
    app.openWindow();
    QApplication::exec();
    return 0;
}
