#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Controls the test build's system-call seam of the packet store.
namespace tarven::test {

// From now on, the `occurrence`-th call (1-based) of the system call `name` fails with
// `error`; an empty name counts every call. Until the next plan or reset.
void failCall(std::string_view name, int occurrence, int error);

// Before the `occurrence`-th call of `name`, runs `action` (to change the world between two
// steps of the store). Replaces any failure plan.
void beforeCall(std::string_view name, int occurrence, std::function<void()> action);

// Adds to the current plan: before the `occurrence`-th call of `name`, runs `action`.
void alsoBeforeCall(std::string_view name, int occurrence, std::function<void()> action);

// Ends any failure plan and starts counting calls from zero.
void resetCalls();

// How many seam calls were made since the last plan or reset.
int callsMade();

// One call through the seam, as the store made it.
struct Call {
    std::string name;  // "open", "write", "fsync", "rename", ...
    // The path the call names: for rename and linkat the new name, for open the path opened
    // (the directory, for an unnamed file).
    std::string path{};
    int flags = 0;     // open's flags
    int opening = -1;  // for a call on a descriptor: the index of the open that made it
    bool failed = false;
};

// Every seam call since the last plan or reset, in the order made.
const std::vector<Call>& callLog();

// Ends the plan when a test scope ends, whatever happens.
struct FaultScope {
    FaultScope() { resetCalls(); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
    ~FaultScope() { resetCalls(); }
};

}  // namespace tarven::test
