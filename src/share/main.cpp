#include <QApplication>
#include <cstdio>
#include <optional>
#include <span>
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

namespace {

// Whether the command line asks for the findings list: true when alone, false when it comes
// with other arguments, nothing when it is not asked for. "--" ends the options.
std::optional<bool> findingsListing(std::span<char* const> arguments) {
    bool asked = false;
    bool others = false;
    bool optionsEnded = false;
    for (const char* argument : arguments.subspan(1)) {
        const std::string_view word = argument;
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word == "--list-findings") {
            asked = true;
        } else {
            others = true;
        }
    }
    return asked ? std::optional<bool>(!others) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarven;
    const ProgramInfo info{"tarven-share", config::version, share_texts::help(config::appGroup)};
    constexpr std::string_view options[] = {"--selection", "--unreadable-selection",
                                            "--list-findings"};
    const std::span<char* const> arguments{argv, std::size_t(argc)};
    if (const auto line = startProgram(arguments, info, options, Operands::any); line.status) {
        return *line.status;
    }
    // Decided before the toolkit starts: listing needs no display.
    if (const auto listing = findingsListing(arguments)) {
        if (!*listing) {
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

    auto items = shareRequestItems(QApplication::arguments().mid(1));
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
