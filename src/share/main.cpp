#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include <unistd.h>

#include "core/build_config.h"
#include "platform/program_start.h"
#include "platform/qt/extension_host.h"
#include "platform/qt/qt_main_queue.h"
#include "platform/standard_streams.h"
#include "share/findings_listing.h"
#include "share/share_request.h"
#include "share/share_texts.h"
#include "share/share_view_controller.h"
#include "ui/paint_threads.h"

int main(int argc, char** argv) {
    using namespace tarven;
    const ProgramInfo info{"tarven-share", config::version, share_texts::help(config::appGroup)};
    constexpr std::string_view options[] = {"--selection", "--unreadable-selection",
                                            "--list-findings"};
    // Its words stay where they are, whatever the toolkit takes out of argv.
    const CommandLine line = startProgram({argv, std::size_t(argc)}, info, options, Operands::any);
    if (line.status) {
        return *line.status;
    }
    // Decided before the toolkit starts: listing needs no display. It comes alone.
    if (line.has("--list-findings")) {
        const bool alone =
            line.operands.empty() && std::ranges::all_of(line.options, [](std::string_view option) {
                return option == "--list-findings";
            });
        if (!alone) {
            std::fprintf(stderr, "%s\n", share_texts::usage);
            return 2;
        }
        return listFindings(
            nothingPipedOnStandardInput()
                ? nullptr
                : streamAttachment(STDIN_FILENO, shareInputLimit, standardInputBound()),
            stdout, stderr);
    }
    QApplication application(argc, argv);
    limitPaintThreads();
    QApplication::setApplicationName(QString::fromUtf8(config::displayName));
    QApplication::setDesktopFileName(QString::fromUtf8(config::shareDesktopFileName));

    auto items = shareRequestItems(line);
    if (!items) {
        std::fprintf(stderr, "%s\n", share_texts::usage);
        return 2;
    }
    QtMainQueue queue;
    // A read still under way when the request ends is stopped as it ends.
    return ExtensionHost::run(std::move(*items), [&queue](ExtensionContext* context) {
        return new ShareViewController(context, queue);
    });
}
