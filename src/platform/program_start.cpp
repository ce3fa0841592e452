#include "platform/program_start.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "platform/standard_streams.h"

namespace tarven {
namespace {

// The name the program is run by, for the one line it says when it has no display.
std::string& programName() {
    static std::string name;
    return name;
}

bool debugging() {
    const char* debug = std::getenv("TARVEN_DEBUG");
    return debug != nullptr && std::string_view(debug) == "1";
}

// The toolkit handled messages this way before; with TARVEN_DEBUG=1 they still go there.
QtMessageHandler toolkitHandler = nullptr;

// The status line and the exit protocol are where outcomes are reported; the toolkit's own
// messages are for developers, who ask for them. A fatal one before any platform plugin could
// start means there is no display: the user is told so in words, and the program ends plainly
// rather than by an abort. It ends here, as the toolkit aborts once a fatal message's handler
// returns; no thread of the program's runs yet.
void handleToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (toolkitHandler != nullptr) {
        toolkitHandler(type, context, message);
    }
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        std::fputs((noDisplay(programName()) + '\n').c_str(), stderr);
        std::exit(1);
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

std::string noDisplay(std::string_view program) {
    return std::string(program) +
           ": no display could be reached to show its window; run it in a desktop session, "
           "or under xvfb-run.";
}

CommandLine startProgram(std::span<char* const> argv, const ProgramInfo& info,
                         std::span<const std::string_view> options, Operands operands) {
    openStandardStreams();
    CommandLine line = readCommandLine(argv, info, options, operands);
    if (line.status) {
        return line;
    }
    programName() = std::string(info.name);
    const QtMessageHandler previous = qInstallMessageHandler(handleToolkitMessage);
    toolkitHandler = debugging() ? previous : nullptr;
    preferNativeWayland();
    return line;
}

}  // namespace tarven
