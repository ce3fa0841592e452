#pragma once

#include <string>
#include <string_view>

// Every sentence and label of tarven's review window, and what tarven says on standard error,
// word for word as the user sees it.
namespace tarven::app_texts {

// The review screen, top to bottom.
inline constexpr char tagline[] = "MOBILE NATIVE PILOT  /  THIS DEVICE ONLY";
inline constexpr char heading[] = "Review a handoff";
inline constexpr char introduction[] =
    "Use Share from another app to select plain text, the App Shortcut to open review, or type "
    "here. Nothing is captured, pasted or sent automatically.";
inline constexpr char markName[] = "TARVEN cut-T mark";
inline constexpr char editorName[] = "Text under review";
inline constexpr char loadButton[] = "Load shared text";
inline constexpr char deleteButton[] = "Delete saved shared text";
inline constexpr char destinationCaption[] = "Official destination";
inline constexpr char urlPlaceholder[] = "Optional exact official HTTPS conversation URL";
inline constexpr char shareButton[] = "Share reviewed text";
inline constexpr char openButton[] = "Open official destination only";
inline constexpr char copyAndOpenButton[] = "Copy text and open destination";
inline constexpr char footnote[] =
    "Share opens the iOS system share sheet. Open uses only an allowlisted official HTTPS "
    "destination. You complete any paste or send yourself. A shortcut opens this app; it is not "
    "a global desktop hotkey.";
inline constexpr char closeWindow[] = "Close Window";

// The shortcut launchers offer, and the desktop entries.
inline constexpr char intentTitle[] = "Review a TARVEN handoff";
inline constexpr char intentDescription[] =
    "Open TARVEN to review only text you previously chose to share or enter.";
inline constexpr char reviewPhrase[] = "Review a handoff in ";
inline constexpr char openPhrase[] = "Open ";
inline constexpr char shortcutTitle[] = "Review handoff";
inline constexpr char genericName[] = "Text handoff review";
inline constexpr char shareEntryComment[] = "Review the selected text and keep it for TARVEN";

// The status line.
inline constexpr char initialStatus[] =
    "No text leaves this screen until you choose Share or Open.";
inline constexpr char loaded[] =
    "Loaded only the text you saved from the Share Extension. Review it before any onward action.";
inline constexpr char deleted[] = "Saved shared text deleted.";
inline constexpr char noWindow[] = "No visible window is available for the system share sheet.";
inline constexpr char shareSheetOpen[] =
    "The iOS system share sheet is open. You choose whether and where to share.";
inline constexpr char openFailed[] =
    "The official destination could not be opened. No text was sent.";
inline constexpr char copiedAndOpened[] =
    "Text copied and official destination opened. Paste and send yourself.";
inline constexpr char opened[] = "Official destination opened without attached text.";

// What a start that cannot open the window says on standard error, after "tarven: ".
inline constexpr char noAnswer[] = "the running TARVEN window did not answer.";
inline std::string instanceFolderRefused(std::string_view folder) {
    return "the folder " + std::string(folder) +
           " must be a directory of yours alone (not a link, mode 0700) to tell whether TARVEN "
           "is running; remove it, or set XDG_RUNTIME_DIR.";
}
inline std::string instanceFolderUnmade(std::string_view folder, std::string_view reason) {
    return "the folder " + std::string(folder) + " could not be made: " + std::string(reason) + ".";
}
inline std::string instancePathTooLong(std::string_view path) {
    return "the path " + std::string(path) + " is too long for a local socket.";
}
inline std::string instanceLockUnopened(std::string_view path, std::string_view reason) {
    return "the lock file " + std::string(path) + " could not be opened: " + std::string(reason) +
           ".";
}
inline std::string instanceSocketUnmade(std::string_view path, std::string_view reason) {
    return "no socket could be made at " + std::string(path) + ": " + std::string(reason) + ".";
}

// The --help text, for a build whose app group is `appGroup` and whose desktop entry is
// `desktopFileName`.desktop.
inline std::string help(std::string_view appGroup, std::string_view desktopFileName) {
    const std::string group(appGroup);
    const std::string id(desktopFileName);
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
           "  1  the running window did not answer, or no window could be opened\n"
           "  2  a command-line error\n"
           "\n"
           "Environment:\n"
           "  TARVEN_DEBUG=1  show the toolkit's warnings on standard error\n"
           "\n"
           "Files:\n"
           "  $XDG_STATE_HOME/" +
           group +
           "/pending-share.json\n"
           "      the text kept for review (default: ~/.local/state/" +
           group +
           "/)\n"
           "  $XDG_RUNTIME_DIR/" +
           id +
           ".instance\n"
           "      where a later start reaches the running window; in /tmp/tarven-UID/\n"
           "      when XDG_RUNTIME_DIR is unset or too long a path for a socket\n";
}

}  // namespace tarven::app_texts
