#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarven {

// The detector's first pass: which pairs of adjacent bytes may begin a finding. A pair is an
// anchor when it is a provider prefix's first two bytes (AK AS AI gh gi gl xo xa sk rk hf np py
// SG ey), "-B" of "-----BEGIN", ":/" of "://", a byte other than '@' or a control or space
// before '@', or a byte that is neither a digit nor a lower-case letter before a digit. The
// vector pass may also report a few pairs that are none of these; the checks after it reject
// them, so only the pairs above must never be missed.
class FindingAnchors {
public:
    // Sets the bits of every anchor pair in the table the end of a text is scanned with.
    FindingAnchors();

    // The table for the process, built on the first call.
    [[nodiscard]] static const FindingAnchors& get();

    // Whether the pair (first, second) is an anchor.
    [[nodiscard]] bool test(unsigned char first, unsigned char second) const {
        const unsigned index = (static_cast<unsigned>(first) << 8U) | second;
        return ((bits_[index >> 6U] >> (index & 63U)) & 1U) != 0;
    }

    // Writes (size + 63) / 64 words: bit k % 64 of word k / 64 for each pair (text[k],
    // text[k + 1]) to look at. Every anchor pair is among them, but a digit run only where a
    // number could begin there (see the definition).
    void mark(const unsigned char* text, std::size_t size, std::uint64_t* words) const;

private:
    void set(unsigned char first, unsigned char second);

    std::array<std::uint64_t, 65536 / 64> bits_{};
};

}  // namespace tarven
