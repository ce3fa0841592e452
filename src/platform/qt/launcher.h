#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tarven {

// Starts a desktop launcher (xdg-open, xdg-email) with `arguments`, each passed as one
// argument, and reports once, on the main thread, what it did: false when it could not start
// or exited non-zero, true when it exited 0 or is still running after `patience` (it started
// a program in the foreground, whose later exit is no failure). Never blocks and never kills
// it; no activation token is passed on. Needs a running QCoreApplication. `ended`, when given,
// is called once more when the launcher ends, however long it ran, with whether it started
// and exited 0, before `completion` when both come at once; not when the app quits first.
void launch(const std::string& program, const std::vector<std::string>& arguments,
            std::chrono::milliseconds patience, std::function<void(bool success)> completion,
            std::function<void(bool success)> ended = {});

}  // namespace tarven
