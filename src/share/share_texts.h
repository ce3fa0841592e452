#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/findings.h"

// Every sentence and label of tarven-share, word for word as the user sees it.
namespace tarven::share_texts {

// The review sheet, top to bottom.
inline constexpr char title[] = "Review handoff";
inline constexpr char tagline[] = "SHARED BY YOU  /  THIS DEVICE ONLY";
inline constexpr char editorName[] = "Shared text";
inline constexpr char saveButton[] = "Save for main app review";
inline constexpr char cancelButton[] = "Cancel";
inline constexpr char footnote[] =
    "The extension cannot open its parent app. No text is sent, pasted or shared onward here.";

// The status line.
inline constexpr char initialStatus[] =
    "Review the selected text. Save it for the main TARVEN app only when you choose.";
inline constexpr char nothingShared[] =
    "No selected plain text was supplied. Close this sheet and share text only.";
inline constexpr char unreadablePrefix[] = "The selected text could not be read: ";
// Why, when a read took longer than it may.
inline constexpr char inputOverdue[] = "Standard input did not end within 10 seconds.";
inline constexpr char selectionOverdue[] =
    "The program holding the selection did not hand it over within 2 seconds.";
// Why, when the browser keeps the selection from its extension and from the desktop.
inline constexpr char browserWithheld[] =
    "The browser lets no extension read this selection (in its PDF viewer, on its own pages or "
    "in a frame of another site). Copy the text and paste it into TARVEN instead.";
inline constexpr char refused[] =
    "Only nonempty UTF-8 plain text up to 64 KiB is accepted. Files, URLs and other attachments "
    "are not read.";
inline constexpr char cannotSave[] = "No valid selected text is available to save.";
inline constexpr char unknownError[] = "An unknown error occurred.";

// What the request ends with when the user cancels, on standard error too.
inline constexpr char cancelled[] = "Cancelled by the user";

// Arguments that mix --selection, --list-findings and files.
inline constexpr char usage[] =
    "Usage: tarven-share [--selection | --unreadable-selection | --list-findings | FILE...]";

// One line for each kind of finding, as --list-findings names it, and what it is.
inline std::string findingKindLines() {
    constexpr std::string_view looksLike = "Looks like ";
    std::string lines;
    for (const FindingKind& kind : findingKinds()) {
        std::string line = "  " + std::string(kind.id);
        line.resize(std::max<std::size_t>(line.size() + 2, 25), ' ');
        std::string_view words = kind.words;
        if (words.starts_with(looksLike))
            words.remove_prefix(looksLike.size());
        line += words;
        if (kind.confidence == Confidence::possible)
            line += " (possible)";
        lines += line + "\n";
    }
    return lines;
}

// The --help text, for a build whose app group is `appGroup`.
inline std::string help(std::string_view appGroup) {
    const std::string group(appGroup);
    return std::string(usage) +
           "\n"
           "Review a text in a sheet and keep it for tarven, only when you press Save.\n"
           "\n"
           "With no argument the text comes from standard input, read up to 65,537 bytes at\n"
           "most and for 10 seconds at most. Text that is not UTF-8, holds a NUL character or\n"
           "is longer than 64 KiB is refused in the sheet, and so is input that has not ended\n"
           "after 10 seconds. On a terminal, or with standard input closed, nothing was piped:\n"
           "the sheet still opens and says \"No selected plain text was supplied.\" The\n"
           "selection is read up to the same size, and refused when the program holding it has\n"
           "not handed it over within 2 seconds. While the text is being read, Escape or\n"
           "closing the window cancels. FILE arguments are attachments, which are not read:\n"
           "pipe a file's content instead (tarven-share < FILE).\n"
           "\n"
           "With --list-findings no window opens and no display is needed: standard input is\n"
           "read as the sheet reads it, and what looks like a secret or personal data in it is\n"
           "printed on standard output, one JSON object per finding and line, in order of\n"
           "where the findings start, for example\n"
           "{\"kind\":\"github-token\",\"start\":120,\"end\":160,\"line\":3,\"column\":14,"
           "\"confidence\":\"high\"}\n"
           "where start and end are byte offsets into the text (end exclusive) and confidence\n"
           "is \"high\" or \"possible\"; line and column say where the finding starts (from 1,\n"
           "the column counted in characters). Input that the sheet would refuse prints the\n"
           "sheet's sentence on standard error instead.\n"
           "\n"
           "Kinds of findings:\n" +
           findingKindLines() +
           "\n"
           "Options:\n"
           "      --selection      review the desktop's current text selection instead\n"
           "      --unreadable-selection\n"
           "                       open the sheet with the reason the browser's selection\n"
           "                       could not be read: the browser's helper passes it where\n"
           "                       the browser lets no extension read the selection\n"
           "      --list-findings  list the findings in the piped text instead of reviewing it\n"
           "      --help           display this help and exit\n"
           "      --version        output version information and exit\n"
           "\n"
           "Exit status:\n"
           "  0  the text was saved for review; with --list-findings, the text was read,\n"
           "     with or without findings\n"
           "  1  cancelled by Cancel, Escape or closing the sheet; \"Cancelled by the user\"\n"
           "     is printed on standard error; with --list-findings, the text was refused\n"
           "  2  a command-line error\n"
           "\n"
           "Environment:\n"
           "  TARVEN_DEBUG=1  show the toolkit's warnings on standard error\n"
           "\n"
           "Files:\n"
           "  $XDG_STATE_HOME/" +
           group +
           "/pending-share.json\n"
           "      where the reviewed text is kept (default: ~/.local/state/" +
           group + "/)\n";
}

}  // namespace tarven::share_texts
