#pragma once

#include <string_view>

namespace tarven {

// Whether a card number (ASCII digits, no separators) is one that payment providers publish for
// testing their integrations: it is in their documentation, sample code and test suites, and
// stands for no one's card.
[[nodiscard]] bool isPublishedTestCardNumber(std::string_view digits);

}  // namespace tarven
