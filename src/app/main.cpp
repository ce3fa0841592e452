#include <QApplication>
#include <cstdio>
#include <exception>

#include "app/app_texts.h"
#include "app/single_instance.h"
#include "app/tarven_mobile_app.h"
#include "core/build_config.h"
#include "platform/program_start.h"
#include "platform/qt/activation.h"
#include "platform/qt/qt_main_queue.h"
#include "platform/qt/qt_pasteboard.h"
#include "platform/qt/qt_scenes.h"
#include "platform/qt/qt_share_sheet.h"
#include "platform/qt/qt_url_opener.h"
#include "ui/paint_threads.h"

int main(int argc, char** argv) {
    const tarven::ProgramInfo info{
        "tarven", tarven::config::version,
        tarven::app_texts::help(tarven::config::appGroup, tarven::config::desktopFileName)};
    if (const auto line =
            tarven::startProgram({argv, std::size_t(argc)}, info, {}, tarven::Operands::none);
        line.status) {
        return *line.status;
    }
    QApplication application(argc, argv);
    tarven::limitPaintThreads();
    QApplication::setApplicationName(QString::fromUtf8(tarven::config::displayName));
    const QString desktopId = QString::fromUtf8(tarven::config::desktopFileName);
    QApplication::setDesktopFileName(desktopId);

    // A second start, from a launcher or its shortcut action, raises the running app instead
    // and waits for its word. The first listens before its window opens, so that no start
    // finds a lock without a socket for long; requests are served once the event loop runs.
    tarven::SingleInstance instance;
    tarven::TARVENMobileApp* running = nullptr;
    try {
        const QString instancePath = tarven::SingleInstance::socketPath(desktopId);
        const bool primary = instance.listen(instancePath, [&running](const std::string& token) {
            if (running != nullptr) {
                running->raise(QString::fromStdString(token));
            }
        });
        if (!primary) {
            const QByteArray token = tarven::activation::launchToken().toUtf8();
            if (tarven::SingleInstance::forward(instancePath, token.toStdString())) {
                return 0;
            }
            std::fprintf(stderr, "tarven: %s\n", tarven::app_texts::noAnswer);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarven: %s\n", error.what());
        return 1;
    }

    tarven::QtMainQueue queue;
    tarven::QtSceneRegistry scenes;
    tarven::QtShareSheetFactory shareSheets;
    tarven::QtPasteboard pasteboard;
    tarven::QtURLOpener urlOpener;
    tarven::TARVENMobileApp app({queue, scenes, shareSheets, pasteboard, urlOpener}, scenes);
    running = &app;
    app.openWindow();
    QApplication::exec();
    return 0;
}
