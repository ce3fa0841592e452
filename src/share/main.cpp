#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/build_config.h"
#include "platform/program_start.h"
#include "platform/qt/extension_host.h"
#include "platform/qt/qt_main_queue.h"
#include "share/share_request.h"
#include "share/share_texts.h"
#include "share/share_view_controller.h"

int main(int argc, char** argv) {
    using namespace tarven;
    const ProgramInfo info{"tarven-share", config::version, share_texts::help(config::appGroup)};
    constexpr std::string_view options[] = {"--selection"};
    if (const auto status = startProgram({argv, std::size_t(argc)}, info, options, true)) {
        return *status;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(config::displayName));
    QApplication::setDesktopFileName(QString::fromUtf8(config::shareDesktopFileName));

    auto items = shareRequestItems(QApplication::arguments().mid(1));
    if (!items) {
        std::fprintf(stderr, "%s\n", share_texts::usage);
        return 2;
    }
    QtMainQueue queue;
    const int status = ExtensionHost::run(std::move(*items), [&queue](ExtensionContext* context) {
        return new ShareViewController(context, queue);
    });
    // A reader may still be blocked on a pipe that never closes; nothing else is left to run.
    std::fflush(nullptr);
    std::_Exit(status);
}
