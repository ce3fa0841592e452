#pragma once

#include <span>

namespace tarven::browser {

// Runs the host for one action: answers --help and --version, checks the caller, reads one
// message from standard input, starts `shareProgram` (a relative one from the host's own
// folder, see locateProgram) with its text and replies on standard output. Returns the exit
// status: 0 when the sheet started, 1 when refused, 2 for a command-line error. Nothing of the
// text is written anywhere but to the sheet.
int runHost(std::span<char* const> argv, const char* shareProgram);

}  // namespace tarven::browser
