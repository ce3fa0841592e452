#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/build_config.h"
#include "platform/command_line.h"
#include "platform/native_platform.h"
#include "platform/qt/extension_host.h"
#include "platform/qt/qt_main_queue.h"
#include "platform/standard_streams.h"
#include "share/share_view_controller.h"

namespace {

std::string help() {
    const std::string id(tarven::config::baseIdentifier);
    return "Usage: tarven-share [--selection | FILE...]\n"
           "Review a text in a sheet and keep it for tarven, only when you press Save.\n"
           "\n"
           "With no argument the text comes from standard input, read up to 65,537 bytes at\n"
           "most. Text that is not UTF-8, holds a NUL character or is longer than 64 KiB is\n"
           "refused in the sheet. On a terminal, or with standard input closed, nothing was\n"
           "piped: the sheet still opens and says \"No selected plain text was supplied.\"\n"
           "FILE arguments are attachments, which are not read: pipe a file's content\n"
           "instead (tarven-share < FILE).\n"
           "\n"
           "Options:\n"
           "      --selection  review the desktop's current text selection instead\n"
           "      --help       display this help and exit\n"
           "      --version    output version information and exit\n"
           "\n"
           "Exit status:\n"
           "  0  the text was saved for review\n"
           "  1  cancelled by Cancel, Escape or closing the sheet; \"Cancelled by the user\"\n"
           "     is printed on standard error\n"
           "  2  a command-line error\n"
           "\n"
           "Files:\n"
           "  $XDG_STATE_HOME/group." +
           id +
           "/pending-share.json\n"
           "      where the reviewed text is kept (default: ~/.local/state/group." +
           id + "/)\n";
}

}  // namespace

int main(int argc, char** argv) {
    tarven::openStandardStreams();
    const tarven::ProgramInfo info{"tarven-share", tarven::config::version, help()};
    constexpr std::string_view options[] = {"--selection"};
    if (const auto status =
            tarven::readCommandLine({argv, std::size_t(argc)}, info, options, true)) {
        return *status;
    }
    // Nothing is logged: the exit protocol is all this program prints.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    tarven::preferNativeWayland();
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
