#include <QApplication>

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

int main(int argc, char** argv) {
    const tarven::ProgramInfo info{
        "tarven", tarven::config::version,
        tarven::app_texts::help(tarven::config::appGroup, tarven::config::desktopFileName)};
    if (const auto status = tarven::startProgram({argv, std::size_t(argc)}, info, {}, false)) {
        return *status;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(tarven::config::displayName));
    const QString desktopId = QString::fromUtf8(tarven::config::desktopFileName);
    QApplication::setDesktopFileName(desktopId);

    // A second start, from a launcher or its shortcut action, raises the running app instead.
    const QString instancePath = tarven::SingleInstance::socketPath(desktopId);
    tarven::SingleInstance instance;
    if (!instancePath.isEmpty() && !instance.claim(instancePath)) {
        const QByteArray token = tarven::activation::launchToken().toUtf8();
        return tarven::SingleInstance::forward(instancePath, token.toStdString()) ? 0 : 1;
    }

    tarven::QtMainQueue queue;
    tarven::QtSceneRegistry scenes;
    tarven::QtShareSheetFactory shareSheets;
    tarven::QtPasteboard pasteboard;
    tarven::QtURLOpener urlOpener;
    tarven::TARVENMobileApp app({queue, scenes, shareSheets, pasteboard, urlOpener}, scenes);
    app.openWindow();
    instance.listen(instancePath,
                    [&app](const std::string& token) { app.raise(QString::fromStdString(token)); });
    QApplication::exec();
    return 0;
}
