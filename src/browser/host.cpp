#include "browser/host.h"

#include <csignal>
#include <exception>
#include <string>
#include <string_view>

#include <unistd.h>

#include "browser/browser_texts.h"
#include "browser/caller.h"
#include "browser/native_message.h"
#include "browser/share_start.h"
#include "core/build_config.h"
#include "core/command_line.h"
#include "core/file_descriptor.h"

namespace tarven::browser {
namespace {

// A browser that stopped listening gets no reply, and no other word: there is no one to tell.
void writeReply(const std::string& reply) {
    writeAll(STDOUT_FILENO, reply);
}

// The option that makes the sheet take its text from `source`; none for the message's own.
const char* sheetOption(Source source) {
    switch (source) {
        case Source::desktop:
            return "--selection";
        case Source::unreadable:
            return "--unreadable-selection";
        case Source::text:
            break;
    }
    return nullptr;
}

}  // namespace

int runHost(std::span<char* const> argv, const char* shareProgram) {
    // The GNU answers, for a person at a terminal; a browser passes no option, only its own
    // arguments.
    const ProgramInfo info{"tarven-browser-host", config::version, browser_texts::help(),
                           browser_texts::usage};
    const CommandLine line = readCommandLine(argv, info, {}, Operands::required);
    if (line.status) {
        return *line.status;
    }
    // A browser that stopped listening gets no reply; that must not end the host by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    try {
        if (!calledByOurExtension(argv.last(line.operands.size()))) {
            throw MessageError(browser_texts::wrongCaller);
        }
        const ReadSome input = fileReader(STDIN_FILENO);
        std::string message;
        try {
            message = readMessage(input);
        } catch (const OversizedMessage& refusal) {
            // Chromium drops the reply of a host that stopped reading while it was writing.
            discardBody(input, refusal.length);
            throw;
        }
        const Request request = decodeRequest(message);
        startDetached(locateProgram(shareProgram).c_str(), sheetOption(request.source),
                      request.text);
    } catch (const std::exception& refusal) {
        writeReply(errorReply(refusal.what()));
        return 1;
    }
    writeReply(okReply());
    return 0;
}

}  // namespace tarven::browser
