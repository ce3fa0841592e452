#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tarven {

// The one error of the handoff core: a complete sentence that the user sees word for word.
class PacketError : public std::exception {
public:
    explicit PacketError(std::string message) : message_(std::move(message)) {}

    // The sentence shown to the user.
    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    // Always equal to message(); the description every status line shows.
    [[nodiscard]] std::string errorDescription() const { return message_; }
    [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace tarven
