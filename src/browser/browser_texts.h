#pragma once

#include <string>
#include <string_view>

// Every sentence of tarven-browser-host, word for word as the extension shows it.
namespace tarven::browser_texts {

// Replies to a message that is refused before anything starts.
inline constexpr char wrongCaller[] = "Only the TARVEN browser extension may use this program.";
inline constexpr char tooLong[] =
    "The selection is too long for TARVEN to receive from the browser.";
inline constexpr char truncated[] = "The browser's message ended before all of it arrived.";
inline constexpr char notText[] =
    "The browser's message is not a JSON object holding one text string.";
inline constexpr char unreadablePrefix[] = "The browser's message could not be read: ";

// The reply when the review sheet does not start, ended by the system's reason.
inline constexpr char cannotStartPrefix[] = "The review sheet could not be started from ";

// The whole reply sentence when reading fails for `reason` (the system's description).
inline std::string unreadable(std::string_view reason) {
    return std::string(unreadablePrefix) + std::string(reason) + ".";
}

// The whole reply sentence when `program` could not be started for `reason`.
inline std::string cannotStart(std::string_view program, std::string_view reason) {
    return std::string(cannotStartPrefix) + std::string(program) + ": " + std::string(reason) + ".";
}

inline constexpr char usage[] = "Usage: tarven-browser-host ORIGIN | MANIFEST ADD-ON-ID";

// The --help text.
inline std::string help() {
    return std::string(usage) +
           "\n"
           "The native messaging host of TARVEN's browser extension. The browser starts it\n"
           "for each \"Review with TARVEN\" action; it reads one message holding the\n"
           "selected text and opens tarven-share's review sheet with that text on the\n"
           "sheet's standard input. Where the browser lets no extension read the page, the\n"
           "message asks instead for the sheet on the desktop's selection (tarven-share\n"
           "--selection), or on the reason it cannot be read (--unreadable-selection). It is\n"
           "not meant to be run by hand.\n"
           "\n"
           "Chromium passes the extension's origin (chrome-extension://ID/), Firefox the\n"
           "path of the host manifest and the add-on's ID; any other caller is refused.\n"
           "\n"
           "Options:\n"
           "      --help       display this help and exit\n"
           "      --version    output version information and exit\n"
           "\n"
           "Exit status:\n"
           "  0  the review sheet started\n"
           "  1  the message or its caller was refused, or the sheet could not start\n"
           "  2  a command-line error\n";
}

}  // namespace tarven::browser_texts
