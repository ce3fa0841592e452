#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarven {

// Where the findings of one check may begin, as pairs of adjacent bytes, written as the detector's
// table gives them: pairs separated by spaces, each byte of a pair either itself or a bracketed
// set of bytes and ranges ("AK AS", "[sr]k", "[A-Za-z] ="), or one of two rules the first pass
// applies itself: "{@}", a byte other than '@' or a control or space before '@', and "{0}", a
// byte that is neither a digit nor a lower-case letter before a digit.
struct AnchorSpec {
    std::string_view pairs;
    // The check reads no token that continues a run of letters and digits, so the vector pass
    // may pass over a pair whose first byte is a lower-case letter right after one.
    bool startsToken = true;
};

// The detector's first pass: which pairs of adjacent bytes may begin a finding. The vector pass
// may also report a few pairs that are none of these, and passes over what no check after it
// would accept: a pair that starts a token right after a letter or digit, and a digit run where
// no number can begin.
class FindingAnchors {
public:
    // The table of `specs`; throws std::invalid_argument on a spec that does not parse, or on
    // more pairs than the pass can tell apart.
    explicit FindingAnchors(std::span<const AnchorSpec> specs);

    // The pairs, as bits, that (first, second) is one of.
    [[nodiscard]] std::uint64_t pairsAt(unsigned char first, unsigned char second) const {
        return first_[first] & second_[second];
    }

    // The spec that pair p (bit p of pairsAt) is a pair of.
    [[nodiscard]] std::size_t specOf(std::size_t pair) const { return specOfPair_[pair]; }

    // Whether the pair (first, second) is an anchor of any spec.
    [[nodiscard]] bool test(unsigned char first, unsigned char second) const {
        return (first_[first] & second_[second]) != 0;
    }

    // Writes (size + 63) / 64 words: bit k % 64 of word k / 64 for each pair (text[k],
    // text[k + 1]) to look at. A digit run is among them only where a number could begin: after
    // an IBAN's country, '+' or '(', when long enough for a card number and starting as one can,
    // or when a separator and more digits may follow it.
    void mark(const unsigned char* text, std::size_t size, std::uint64_t* words) const;

private:
    // One pair of byte sets per pair of a spec: pair p is (a, b) when bit p of first_[a] and of
    // second_[b] are set.
    std::array<std::uint64_t, 256> first_{}, second_{};
    std::array<std::uint8_t, 64> specOfPair_{};
    std::uint64_t digitStartPairs_ = 0;  // the pairs of "{0}", which the vector pass finds itself
    bool atSigns_ = false;
    bool digitStarts_ = false;
    // The vector pass's buckets: a pair is a candidate when both of its bytes are in one bucket,
    // looked up by their low and high nibbles.
    struct Nibbles {
        std::array<unsigned char, 16> firstLow{}, firstHigh{}, secondLow{}, secondHigh{};
        unsigned char tokenBuckets = 0;  // the buckets of pairs that start a token
    } nibbles_;

    struct Passes;  // the scalar and vector passes, which read the tables above
};

// The detector's anchors: one spec for each check of its table of kinds, spec k answering to
// its check k.
[[nodiscard]] std::span<const AnchorSpec> detectorAnchorSpecs();

// The table of detectorAnchorSpecs(), built on the first call.
[[nodiscard]] const FindingAnchors& detectorAnchors();

}  // namespace tarven
