#include <QApplication>
#include <string>

#include "app/single_instance.h"
#include "app/tarven_mobile_app.h"
#include "core/build_config.h"
#include "platform/command_line.h"
#include "platform/native_platform.h"
#include "platform/qt/activation.h"
#include "platform/qt/qt_main_queue.h"
#include "platform/qt/qt_pasteboard.h"
#include "platform/qt/qt_scenes.h"
#include "platform/qt/qt_share_sheet.h"
#include "platform/qt/qt_url_opener.h"
#include "platform/standard_streams.h"

namespace {

std::string help() {
    const std::string id(tarven::config::baseIdentifier);
    return "Usage: tarven [OPTION]\n"
           "Review plain text before you hand it to an AI chat service.\n"
           "\n"
           "Opens the review window and loads the text that tarven-share kept for review, if\n"
           "any. Nothing leaves the machine until you press Share, Open or Copy. Starting\n"
           "tarven again brings the open window to the front and changes nothing in it.\n"
           "Standard input is not read.\n"
           "\n"
           "Options:\n"
           "      --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "\n"
           "Exit status:\n"
           "  0  the window was closed, or the running window was brought to the front\n"
           "  1  a running window could not be reached\n"
           "  2  a command-line error\n"
           "\n"
           "Files:\n"
           "  $XDG_STATE_HOME/group." +
           id +
           "/pending-share.json\n"
           "      the text kept for review (default: ~/.local/state/group." +
           id +
           "/)\n"
           "  $XDG_RUNTIME_DIR/" +
           id +
           ".instance\n"
           "      where a later start reaches the running window\n";
}

}  // namespace

int main(int argc, char** argv) {
    tarven::openStandardStreams();
    const tarven::ProgramInfo info{"tarven", tarven::config::version, help()};
    if (const auto status = tarven::readCommandLine({argv, std::size_t(argc)}, info, {}, false)) {
        return *status;
    }
    // Nothing is logged: the status line is the one place outcomes are reported.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    tarven::preferNativeWayland();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TARVEN"));
    const QString desktopId = QString::fromUtf8(tarven::config::baseIdentifier.data(),
                                                qsizetype(tarven::config::baseIdentifier.size()));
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
