#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarven {

// The detector's first pass: which pairs of adjacent bytes may begin a finding. A pair is an
// anchor when it is a provider prefix's first two bytes (AK AS AI gh gi gl xo xa sk rk hf np py
// SG ey), "-B" of "-----BEGIN", ":/" of "://", a byte other than '@' or a control or space
// before '@', or a byte that is neither a digit nor a lower-case letter before a digit. The
// vector pass may also report a few pairs that are none of these, and passes over what no check
// after it would accept: a lower-case prefix right after a letter or digit, and a digit run
// where no number can begin.
class FindingAnchors {
public:
    // Sets the bits of every anchor pair in the table that the first and last bytes of a text,
    // and any text on a processor without the vector pass, are scanned with.
    FindingAnchors();

    // The table for the process, built on the first call.
    [[nodiscard]] static const FindingAnchors& get();

    // Whether the pair (first, second) is an anchor.
    [[nodiscard]] bool test(unsigned char first, unsigned char second) const {
        const unsigned index = (static_cast<unsigned>(first) << 8U) | second;
        return ((bits_[index >> 6U] >> (index & 63U)) & 1U) != 0;
    }

    // Writes (size + 63) / 64 words: bit k % 64 of word k / 64 for each pair (text[k],
    // text[k + 1]) to look at. A digit run is among them only where a number could begin: after
    // an IBAN's country, '+' or '(', when long enough for a card number and starting as one can,
    // or when a separator and more digits may follow it.
    void mark(const unsigned char* text, std::size_t size, std::uint64_t* words) const;

private:
    void set(unsigned char first, unsigned char second);

    std::array<std::uint64_t, 65536 / 64> bits_{};
};

}  // namespace tarven
