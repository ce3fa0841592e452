#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarven {

// A 128-bit universally unique identifier.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // A fresh random (version 4) identifier from the system's CSPRNG; throws std::system_error
    // if the system cannot supply random bytes.
    static Uuid random();
    // Parses the 8-4-4-4-12 form with hexadecimal digits in either case; nullopt otherwise.
    static std::optional<Uuid> parse(std::string_view text) noexcept;

    // The canonical form: 36 characters, upper-case hexadecimal digits in groups 8-4-4-4-12.
    [[nodiscard]] std::string toString() const;
    [[nodiscard]] constexpr const Bytes& bytes() const noexcept { return bytes_; }

    friend constexpr bool operator==(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

}  // namespace tarven
