#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "build_config.h"
#include "extension_host.h"
#include "qt_main_queue.h"
#include "share_view_controller.h"
#include "standard_streams.h"

int main(int argc, char** argv) {
    tarven::openStandardStreams();
    // Nothing is logged: the exit protocol is all this program prints.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TARVEN"));
    QApplication::setDesktopFileName(
        QString::fromUtf8(tarven::config::baseIdentifier.data(),
                          qsizetype(tarven::config::baseIdentifier.size())) +
        QStringLiteral(".Share"));

    tarven::QtMainQueue queue;
    const int status = tarven::ExtensionHost::run(
        QApplication::arguments().mid(1), [&queue](tarven::ExtensionContext* context) {
            return new tarven::ShareViewController(context, queue);
        });
    // A reader may still be blocked on a pipe that never closes; nothing else is left to run.
    std::fflush(nullptr);
    std::_Exit(status);
}
