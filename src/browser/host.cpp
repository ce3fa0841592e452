#include "browser/host.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <unistd.h>

#include "browser/browser_texts.h"
#include "browser/caller.h"
#include "browser/native_message.h"
#include "browser/share_start.h"
#include "core/build_config.h"

namespace tarven::browser {
namespace {

constexpr char programName[] = "tarven-browser-host";

void writeReply(const std::string& reply) {
    std::string_view rest = reply;
    while (!rest.empty()) {
        const ssize_t done = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(done));
    }
}

// The GNU answers, for a person at a terminal; a browser never passes an option. Returns the
// status to end with, or -1 when the arguments are a caller's.
int answerCommandLine(std::span<char* const> argv) {
    const std::string_view first = argv.size() > 1 ? argv[1] : "";
    if (first == "--help") {
        const std::string help = browser_texts::help();
        std::fwrite(help.data(), 1, help.size(), stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("%s %.*s\n", programName, int(config::version.size()), config::version.data());
        return 0;
    }
    if (argv.size() < 2) {
        std::fprintf(stderr, "%s\n", browser_texts::usage);
        return 2;
    }
    if (first.size() > 1 && first.front() == '-') {
        std::fprintf(stderr, "%s: %s option '%s'\nTry '%s --help' for more information.\n",
                     programName, first.starts_with("--") ? "unrecognized" : "invalid", argv[1],
                     programName);
        return 2;
    }
    return -1;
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
    if (const int status = answerCommandLine(argv); status >= 0) {
        return status;
    }
    // A browser that stopped listening gets no reply; that must not end the host by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    try {
        if (!calledByOurExtension(argv.subspan(1))) {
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
