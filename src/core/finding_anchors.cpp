#include "core/finding_anchors.h"

#include <string_view>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarven {

namespace {

constexpr bool isDigit(unsigned c) {
    return c >= '0' && c <= '9';
}
constexpr bool isLower(unsigned c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool isAlnum(unsigned c) {
    return isDigit(c) || isLower(c) || (c >= 'A' && c <= 'Z');
}

constexpr std::array<std::string_view, 17> prefixes{"AK", "AS", "AI", "gh", "gi", "gl",
                                                    "xo", "xa", "sk", "rk", "hf", "np",
                                                    "py", "SG", "ey", "-B", ":/"};

// 64 pairs: the anchors other than digit starts, the digit starts, and by position the digits,
// the separators of digit groups (space - . /), the bytes that may open a number, and the
// digits a card number may start with (2 to 6).
struct Word {
    std::uint64_t anchors, digitStarts, digits, separators, openers, cardLeads;
};

// The digit starts of `current` worth a look, given the word after it. A digit run is worth a
// look when the byte before it may open a number (an IBAN's country, '+', '('), when it is long
// enough for a card number and starts as one can, or when a separator and more digits may
// follow it: a lone short number, most of any table of figures, is passed over.
inline std::uint64_t numbersWorthALook(const Word& current, const Word& next) {
    if ((current.digitStarts & ~current.openers) == 0)
        return current.digitStarts;
#if defined(__SIZEOF_INT128__)
    __extension__ using Bits = unsigned __int128;
    const Bits x = current.digits | (Bits{next.digits} << 64U);
    const Bits separators = current.separators | (Bits{next.separators} << 64U);
    Bits run = x & (x >> 1U);  // two digits from here
    run &= run >> 2U;          // four
    const Bits eight = run & (run >> 4U);
    const Bits leads = current.cardLeads | (Bits{next.cardLeads} << 64U);
    const Bits thirteen = eight & (run >> 8U) & (x >> 12U) & leads;
    // A digit followed by a separator and a digit, spread back over the 15 bytes before it
    // (more than any run shorter than thirteen).
    Bits grouped = x & (separators >> 1U) & (x >> 2U);
    grouped |= grouped >> 1U;
    grouped |= grouped >> 2U;
    grouped |= grouped >> 4U;
    grouped |= grouped >> 8U;
    const auto worth = static_cast<std::uint64_t>((thirteen | grouped) >> 1U);
    return current.digitStarts & (current.openers | worth);
#else
    return current.digitStarts;
#endif
}

Word scalarWord(const FindingAnchors& table, const unsigned char* text, std::size_t size,
                std::size_t w) {
    Word word{};
    const std::size_t k = w * 64;
    for (std::size_t j = 0; j < 64 && k + j < size; ++j) {
        const unsigned c = text[k + j];
        const std::uint64_t bit = std::uint64_t{1} << j;
        if (k + j + 1 < size) {
            const unsigned next = text[k + j + 1];
            if (isDigit(next) && !isDigit(c) && !isLower(c)) {
                word.digitStarts |= bit;
            } else if (table.test(static_cast<unsigned char>(c),
                                  static_cast<unsigned char>(next))) {
                word.anchors |= bit;
            }
        }
        if (isDigit(c))
            word.digits |= bit;
        if (c >= '2' && c <= '6')
            word.cardLeads |= bit;
        if (c == ' ' || c == '-' || c == '.' || c == '/')
            word.separators |= bit;
        if (c == '+' || c == '(' || (c >= 'A' && c <= 'Z'))
            word.openers |= bit;
    }
    return word;
}

#if defined(__x86_64__)

// The prefixes in eight buckets of (first bytes, second bytes): a pair is a candidate when both
// of its bytes are in one bucket. Each byte's buckets come from two 16-entry tables, one by its
// low and one by its high nibble, so a bucket also takes in the bytes that share both nibble
// sets with its own (A with C or Y second; h and n with ` or v second; e and p with ` or u;
// S and - with ] or #).
struct Buckets {
    std::array<unsigned char, 16> firstLow{}, firstHigh{}, secondLow{}, secondHigh{};
};

constexpr Buckets buckets = [] {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 8> sets{{
        {"A", "KSI"},
        {"g", "hil"},
        {"x", "oa"},
        {"sr", "k"},
        {"hn", "fp"},
        {"pe", "y"},
        {"S-", "GB"},
        {":", "/"},
    }};
    Buckets b;
    for (std::size_t bucket = 0; bucket < sets.size(); ++bucket) {
        const auto bit = static_cast<unsigned char>(1U << bucket);
        for (const char c : sets[bucket].first) {
            const auto u = static_cast<unsigned char>(c);
            b.firstLow[u & 15U] |= bit;
            b.firstHigh[u >> 4U] |= bit;
        }
        for (const char c : sets[bucket].second) {
            const auto u = static_cast<unsigned char>(c);
            b.secondLow[u & 15U] |= bit;
            b.secondHigh[u >> 4U] |= bit;
        }
    }
    return b;
}();

// Classes of a byte by the same two-nibble lookup: each class is a rectangle of low and high
// nibbles, so letters take two bits each.
enum : unsigned char {
    digitClass = 1U << 0U,      // 0-9
    upperLowClass = 1U << 1U,   // A-O
    upperHighClass = 1U << 2U,  // P-Z
    lowerLowClass = 1U << 3U,   // a-o
    lowerHighClass = 1U << 4U,  // p-z
    separatorClass = 1U << 5U,  // space - . /
    openerClass = 1U << 6U,     // + (
    controlClass = 1U << 7U,    // 0x00-0x1F
};

constexpr std::pair<std::array<unsigned char, 16>, std::array<unsigned char, 16>> classTables = [] {
    std::array<unsigned char, 16> low{};
    std::array<unsigned char, 16> high{};
    for (unsigned n = 0; n < 16; ++n) {
        if (n <= 9)
            low[n] |= digitClass;
        if (n >= 1)
            low[n] |= upperLowClass | lowerLowClass;
        if (n <= 10)
            low[n] |= upperHighClass | lowerHighClass;
        if (n == 0 || n >= 13)
            low[n] |= separatorClass;
        if (n == 8 || n == 11)
            low[n] |= openerClass;
        low[n] |= controlClass;
    }
    high[0] = high[1] = controlClass;
    high[2] = separatorClass | openerClass;
    high[3] = digitClass;
    high[4] = upperLowClass;
    high[5] = upperHighClass;
    high[6] = lowerLowClass;
    high[7] = lowerHighClass;
    return std::pair{low, high};
}();

#define TARVEN_AVX2 __attribute__((target("avx2"), always_inline)) inline

TARVEN_AVX2 __m256i table(const std::array<unsigned char, 16>& t) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
    return _mm256_broadcastsi128_si256(half);
}

// The letters and digits, and the capitals, of the 32 bytes before a block.
struct Neighbours {
    std::uint32_t alnum, upper;
};

struct Tables {
    __m256i firstLow, firstHigh, secondLow, secondHigh, classLow, classHigh;
};

TARVEN_AVX2 std::uint32_t top(__m256i v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

TARVEN_AVX2 std::uint32_t equal(__m256i v, char c) {
    return top(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)));
}

// The bytes of one class in `c`, as bits: `shift` puts the class's bit at the top.
template <int shift>
TARVEN_AVX2 std::uint32_t classBit(__m256i c) {
    return top(_mm256_slli_epi16(c, shift));
}

// The pairs at text + k to text + k + 31 into `word` at bit `shift`; text[k] to text[k + 32]
// The pairs at text + k to text + k + 31 into `word` at bit `shift`; text[k] to text[k + 32]
// must be readable. `before` holds the letters and digits of the block before and comes back
// with this block's.
TARVEN_AVX2 void block(const unsigned char* text, std::size_t k, const Tables& t, Word& word,
                       unsigned shift, Neighbours& before) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + k + 1));
    const __m256i aLow = _mm256_and_si256(a, nibble);
    const __m256i aHigh = _mm256_and_si256(_mm256_srli_epi16(a, 4), nibble);
    const __m256i bLow = _mm256_and_si256(b, nibble);
    const __m256i bHigh = _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble);
    const __m256i both =
        _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(t.firstLow, aLow),
                                          _mm256_shuffle_epi8(t.firstHigh, aHigh)),
                         _mm256_and_si256(_mm256_shuffle_epi8(t.secondLow, bLow),
                                          _mm256_shuffle_epi8(t.secondHigh, bHigh)));
    const __m256i ca = _mm256_and_si256(_mm256_shuffle_epi8(t.classLow, aLow),
                                        _mm256_shuffle_epi8(t.classHigh, aHigh));
    const __m256i cb = _mm256_and_si256(_mm256_shuffle_epi8(t.classLow, bLow),
                                        _mm256_shuffle_epi8(t.classHigh, bHigh));
    const std::uint32_t prefix = ~top(_mm256_cmpeq_epi8(both, _mm256_setzero_si256()));
    const std::uint32_t digits = classBit<7>(ca);
    const std::uint32_t upper = classBit<6>(ca) | classBit<5>(ca);
    const std::uint32_t lower = classBit<4>(ca) | classBit<3>(ca);
    const std::uint32_t separators = classBit<2>(ca);
    const std::uint32_t controls = top(ca);
    const std::uint32_t digitsAfter = classBit<7>(cb);
    const std::uint32_t alnum = digits | upper | lower;
    // A token never continues a run of letters and digits: a lower-case prefix after one is not
    // a start (hf_ excepted, whose alphabet has no digits; the upper-case AK, AS, AI and SG are
    // checked after this pass).
    const std::uint32_t alnumBefore = (alnum << 1U) | (before.alnum >> 31U);
    const std::uint32_t afterWord = lower & ~equal(a, 'h') & alnumBefore;
    // An IBAN's country: two capitals after a byte that is not a letter or a digit.
    const std::uint32_t country =
        upper & ((upper << 1U) | (before.upper >> 31U)) & ~((alnum << 2U) | (before.alnum >> 30U));
    before = {alnum, upper};
    const std::uint32_t openers = classBit<1>(ca) | country;
    // '@' after anything but '@', a space or a control byte.
    const std::uint32_t email = equal(b, '@') & ~(equal(a, '@') | equal(a, ' ') | controls);
    word.anchors |= std::uint64_t{(prefix & ~afterWord) | email} << shift;
    word.digitStarts |= std::uint64_t{digitsAfter & ~digits & ~lower} << shift;
    word.digits |= std::uint64_t{digits} << shift;
    word.separators |= std::uint64_t{separators} << shift;
    word.openers |= std::uint64_t{openers} << shift;
    const __m256i lead = _mm256_sub_epi8(a, _mm256_set1_epi8('2'));
    word.cardLeads |=
        std::uint64_t{top(_mm256_cmpeq_epi8(_mm256_min_epu8(lead, _mm256_set1_epi8(4)), lead))}
        << shift;
}

__attribute__((target("avx2"))) void markAvx2(const FindingAnchors& table,
                                              const unsigned char* text, std::size_t size,
                                              std::uint64_t* words) {
    const Tables t{::tarven::table(buckets.firstLow),  ::tarven::table(buckets.firstHigh),
                   ::tarven::table(buckets.secondLow), ::tarven::table(buckets.secondHigh),
                   ::tarven::table(classTables.first), ::tarven::table(classTables.second)};
    const std::size_t count = (size + 63) / 64;
    // The first word (nothing before it to read) and the words whose pairs reach the end go
    // the scalar way.
    Word current = scalarWord(table, text, size, 0);
    Neighbours before{};
    for (std::size_t j = 32; j < 64 && j < size; ++j) {
        before.alnum |= std::uint32_t{isAlnum(text[j])} << (j - 32);
        before.upper |= std::uint32_t{text[j] >= 'A' && text[j] <= 'Z'} << (j - 32);
    }
    for (std::size_t w = 0; w < count; ++w) {
        Word next{};
        if (w + 1 < count) {
            const std::size_t k = (w + 1) * 64;
            if (k + 65 <= size) {
                block(text, k, t, next, 0, before);
                block(text, k + 32, t, next, 32, before);
            } else {
                next = scalarWord(table, text, size, w + 1);
            }
        }
        words[w] = current.anchors | numbersWorthALook(current, next);
        current = next;
    }
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

#endif

}  // namespace

FindingAnchors::FindingAnchors() {
    for (unsigned c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        if (c > ' ' && c != '@')
            set(byte, '@');
        if (!isDigit(c) && !isLower(c)) {
            for (unsigned char d = '0'; d <= '9'; ++d)
                set(byte, d);
        }
    }
    for (const std::string_view prefix : prefixes) {
        set(static_cast<unsigned char>(prefix[0]), static_cast<unsigned char>(prefix[1]));
    }
}

const FindingAnchors& FindingAnchors::get() {
    static const FindingAnchors anchors;
    return anchors;
}

void FindingAnchors::set(unsigned char first, unsigned char second) {
    const unsigned index = (static_cast<unsigned>(first) << 8U) | second;
    bits_[index >> 6U] |= std::uint64_t{1} << (index & 63U);
}

void FindingAnchors::mark(const unsigned char* text, std::size_t size, std::uint64_t* words) const {
#if defined(__x86_64__)
    if (hasAvx2()) {
        markAvx2(*this, text, size, words);
        return;
    }
#endif
    const std::size_t count = (size + 63) / 64;
    Word current = count > 0 ? scalarWord(*this, text, size, 0) : Word{};
    for (std::size_t w = 0; w < count; ++w) {
        const Word next = w + 1 < count ? scalarWord(*this, text, size, w + 1) : Word{};
        words[w] = current.anchors | numbersWorthALook(current, next);
        current = next;
    }
}

}  // namespace tarven
