#include "platform/program_start.h"

#include <QtGlobal>
#include <cstdlib>

#include "platform/standard_streams.h"

namespace tarven {
namespace {

// The status line and the exit protocol are where outcomes are reported; the toolkit's own
// warnings are for developers, who ask for them.
void silenceQtUnlessDebugging() {
    const char* debug = std::getenv("TARVEN_DEBUG");
    if (debug == nullptr || std::string_view(debug) != "1") {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
}

void preferNativeWayland() {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((asked == nullptr || *asked == '\0') && wayland != nullptr && *wayland != '\0') {
        ::setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
    }
}

}  // namespace

std::optional<int> startProgram(std::span<char* const> argv, const ProgramInfo& info,
                                std::span<const std::string_view> options, bool arguments) {
    openStandardStreams();
    if (const auto status = readCommandLine(argv, info, options, arguments)) {
        return status;
    }
    silenceQtUnlessDebugging();
    preferNativeWayland();
    return std::nullopt;
}

}  // namespace tarven
