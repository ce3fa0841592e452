#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/command_line.h"

namespace tarven {

// Readies the process the way both programs start, before the toolkit does: the standard
// streams are opened, the command line is read (see readCommandLine), Qt's messages reach
// standard error only when TARVEN_DEBUG=1, and the program runs natively on Wayland when the
// session has a Wayland display and no platform was asked for. When the toolkit then finds no
// display to open, the program says so in one line (noDisplay) and ends with status 1 instead
// of aborting. Returns what the command line asks for; when it carries a status, the command
// line was answered and the program ends with it.
CommandLine startProgram(std::span<char* const> argv, const ProgramInfo& info,
                         std::span<const std::string_view> options, Operands operands);

// The line `program` writes to standard error when there is no display for its window.
std::string noDisplay(std::string_view program);

}  // namespace tarven
