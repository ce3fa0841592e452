#pragma once

namespace tarven {

// Makes sure descriptors 0, 1 and 2 are open, reopening each closed one on /dev/null, so that
// nothing the program opens later (a display connection, a lock file) takes their place and is
// read or written as a standard stream by mistake. Call first thing in main.
void openStandardStreams() noexcept;

// Whether standard input carries nothing that was piped in: a terminal, or the null device
// (which is what a closed standard input has become).
bool nothingPipedOnStandardInput() noexcept;

}  // namespace tarven
