#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarven {

// A byte range of a text, end exclusive.
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The e-mail address whose '@' is at `sign` in `text` (UTF-8, not assumed valid): a local part
// and a domain of two or more labels, letters in any script; nullopt when the text around the
// '@' is no address, or one that names something else (icon@2x.png, the user of an SSH remote
// or of a URL after "//").
[[nodiscard]] std::optional<TextSpan> emailAddressAround(std::string_view text, std::size_t sign);

}  // namespace tarven
