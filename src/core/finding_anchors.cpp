#include "core/finding_anchors.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

using ByteSet = std::array<std::uint64_t, 4>;

constexpr bool contains(const ByteSet& set, unsigned c) {
    return ((set[c >> 6U] >> (c & 63U)) & 1U) != 0;
}
constexpr void insert(ByteSet& set, unsigned c) {
    set[c >> 6U] |= std::uint64_t{1} << (c & 63U);
}

[[noreturn]] void malformed(std::string_view pairs) {
    throw std::invalid_argument("The anchor \"" + std::string(pairs) + "\" does not parse.");
}

// One byte of a pair at `i` of `pairs`: itself, or a bracketed set of bytes and ranges.
ByteSet parseByte(std::string_view pairs, std::size_t& i) {
    ByteSet set{};
    if (i >= pairs.size())
        malformed(pairs);
    if (pairs[i] != '[') {
        insert(set, static_cast<unsigned char>(pairs[i++]));
        return set;
    }
    const std::size_t close = pairs.find(']', i + 2);
    if (close == std::string_view::npos)
        malformed(pairs);
    for (std::size_t j = i + 1; j < close; ++j) {
        auto low = static_cast<unsigned char>(pairs[j]);
        auto high = low;
        if (j + 2 < close && pairs[j + 1] == '-') {
            high = static_cast<unsigned char>(pairs[j + 2]);
            j += 2;
        }
        for (unsigned c = low; c <= high; ++c)
            insert(set, c);
    }
    i = close + 1;
    return set;
}

struct Pair {
    ByteSet first, second;
    std::size_t spec;
};

constexpr std::string_view atSignRule = "{@}";
constexpr std::string_view digitStartRule = "{0}";

ByteSet setOf(bool (*member)(unsigned)) {
    ByteSet set{};
    for (unsigned c = 0; c < 256; ++c) {
        if (member(c))
            insert(set, c);
    }
    return set;
}

// How often a byte is found in the texts people share, roughly: what a false candidate of the
// vector pass costs.
constexpr double frequency(unsigned c) {
    if (c == ' ' || isLower(c))
        return 40;
    if (c == '\n' || isAlnum(c))
        return 8;
    if (c > ' ' && c < 0x7F)
        return 3;
    return 1;
}

// The bytes a set of bytes stands for when looked up by its low and high nibbles.
constexpr ByteSet byNibbles(const ByteSet& set) {
    unsigned low = 0;
    unsigned high = 0;
    for (unsigned c = 0; c < 256; ++c) {
        if (contains(set, c)) {
            low |= 1U << (c & 15U);
            high |= 1U << (c >> 4U);
        }
    }
    ByteSet out{};
    for (unsigned c = 0; c < 256; ++c) {
        if (((low >> (c & 15U)) & 1U) != 0 && ((high >> (c >> 4U)) & 1U) != 0)
            insert(out, c);
    }
    return out;
}

constexpr double weight(const ByteSet& set) {
    double sum = 0;
    for (unsigned c = 0; c < 256; ++c) {
        if (contains(set, c))
            sum += frequency(c);
    }
    return sum;
}

constexpr ByteSet unite(const ByteSet& a, const ByteSet& b) {
    return {a[0] | b[0], a[1] | b[1], a[2] | b[2], a[3] | b[3]};
}

struct Bucket {
    ByteSet first, second;
    bool startsToken;
    [[nodiscard]] double cost() const {
        return weight(byNibbles(first)) * weight(byNibbles(second));
    }
};

// The pairs in as many buckets as a byte has bits: while there are more, the two buckets of
// the same kind whose union lets through the least more text are merged.
std::vector<Bucket> bucketsOf(std::vector<Bucket> buckets) {
    constexpr std::size_t most = std::numeric_limits<unsigned char>::digits;
    while (buckets.size() > most) {
        double best = std::numeric_limits<double>::infinity();
        std::pair<std::size_t, std::size_t> merge{0, 0};
        for (std::size_t a = 0; a < buckets.size(); ++a) {
            for (std::size_t b = a + 1; b < buckets.size(); ++b) {
                if (buckets[a].startsToken != buckets[b].startsToken)
                    continue;
                const Bucket merged{unite(buckets[a].first, buckets[b].first),
                                    unite(buckets[a].second, buckets[b].second),
                                    buckets[a].startsToken};
                const double added = merged.cost() - buckets[a].cost() - buckets[b].cost();
                if (added < best) {
                    best = added;
                    merge = {a, b};
                }
            }
        }
        if (merge.first == merge.second)
            throw std::invalid_argument("The anchors need more buckets than the pass has.");
        Bucket& into = buckets[merge.first];
        into.first = unite(into.first, buckets[merge.second].first);
        into.second = unite(into.second, buckets[merge.second].second);
        buckets.erase(buckets.begin() + static_cast<std::ptrdiff_t>(merge.second));
    }
    return buckets;
}

// 64 pairs: the anchors other than digit starts, the digit starts, and by position the digits,
// the separators of digit groups (space - . /), the last bytes of the spaces pasted between
// groups (U+00A0, U+202F, U+2009, U+2007; the vector pass takes every byte above 0x7F), the
// bytes that may open a number, the capitals, and the digits a card number may start with (2
// to 6).
struct Word {
    std::uint64_t anchors, digitStarts, digits, separators, wideSpaces, openers, capitals,
        cardLeads, letters;
};

constexpr bool isWideSpaceEnd(unsigned c) {
    return c == 0xA0 || c == 0xAF || c == 0x89 || c == 0x87;
}

// The digit starts of `current` worth a look, given the word after it. A digit run is worth a
// look when the byte before it may open a number (an IBAN's country, '+', '('), when it is long
// enough for a card number and starts as one can, when a separator and more digits may follow
// it, or when it is as long as the digits of an identity number and what ends them follows (a
// NIR's fifteen, 12345678Z, X1234567L, AB123456C, RSSMRA85T10A562S; nine, eleven or twelve
// digits, which may follow a word that names them): a lone short number, most of any table of
// figures, is passed over.
inline std::uint64_t numbersWorthALook(const Word& current, const Word& next, bool lettersBefore) {
    if ((current.digitStarts & ~current.openers) == 0)
        return current.digitStarts;
#if defined(__SIZEOF_INT128__)
    __extension__ using Bits = unsigned __int128;
    const Bits x = current.digits | (Bits{next.digits} << 64U);
    const Bits separators = current.separators | (Bits{next.separators} << 64U);
    Bits run = x & (x >> 1U);  // two digits from here
    run &= run >> 2U;          // four
    const Bits eight = run & (run >> 4U);
    // Identity numbers: runs of exactly 9, 11, 12 or 15 digits, and runs of 6, 7 or 8 digits
    // that end before a capital (or a hyphen and a capital), and of 2 between capitals. Most
    // text has no long run, and much none next to a capital: each part is skipped when so.
    Bits thirteen = 0;
    Bits identity = 0;
    const Bits six = run & (x >> 4U) & (x >> 5U);
    const Bits seven = six & (x >> 6U);
    if (eight != 0) {
        const Bits leads = current.cardLeads | (Bits{next.cardLeads} << 64U);
        thirteen = eight & (run >> 8U) & (x >> 12U) & leads;
        identity = eight & (seven >> 8U) & ~(x >> 15U);
        // A naming word is within the 48 bytes before a run only where there are letters.
        if (lettersBefore || current.letters != 0) {
            const Bits nine = eight & (x >> 8U);
            const Bits eleven = nine & (x >> 9U) & (x >> 10U);
            const Bits twelve = eleven & (x >> 11U);
            identity |= (nine & ~(x >> 9U)) | (eleven & ~(x >> 11U)) | (twelve & ~(x >> 12U));
        }
    }
    if (const Bits capitals = current.capitals | (Bits{next.capitals} << 64U); capitals != 0) {
        const Bits letter = capitals | (separators & (capitals >> 1U));
        const Bits ends = x & (letter >> 1U);
        identity |= (ends >> 1U) & (capitals << 1U);
        if (six != 0)
            identity |= ((ends >> 5U) & six) | ((ends >> 6U) & seven) | ((ends >> 7U) & eight);
    }
    // A digit followed by a separator and a digit, spread back over the 15 bytes before it
    // (more than any run shorter than thirteen); a pasted space before a digit, likewise.
    const Bits wide = current.wideSpaces | (Bits{next.wideSpaces} << 64U);
    Bits grouped = (x & (separators >> 1U) & (x >> 2U)) | (wide & (x >> 1U));
    grouped |= grouped >> 1U;
    grouped |= grouped >> 2U;
    grouped |= grouped >> 4U;
    grouped |= grouped >> 8U;
    const auto worth = static_cast<std::uint64_t>((thirteen | identity | grouped) >> 1U);
    return current.digitStarts & (current.openers | worth);
#else
    return current.digitStarts;
#endif
}

#if defined(__x86_64__)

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
    __m256i firstLow, firstHigh, secondLow, secondHigh, classLow, classHigh, tokenBuckets;
    std::uint32_t atSigns;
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
// must be readable. `before` holds the letters and digits of the block before and comes
// back with this block's.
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
    const __m256i zero = _mm256_setzero_si256();
    const std::uint32_t tokens =
        ~top(_mm256_cmpeq_epi8(_mm256_and_si256(both, t.tokenBuckets), zero));
    const std::uint32_t others =
        ~top(_mm256_cmpeq_epi8(_mm256_andnot_si256(t.tokenBuckets, both), zero));
    const std::uint32_t digits = classBit<7>(ca);
    const std::uint32_t upper = classBit<6>(ca) | classBit<5>(ca);
    const std::uint32_t lower = classBit<4>(ca) | classBit<3>(ca);
    const std::uint32_t separators = classBit<2>(ca);
    const std::uint32_t controls = top(ca);
    const std::uint32_t digitsAfter = classBit<7>(cb);
    const std::uint32_t alnum = digits | upper | lower;
    // A token never continues a run of letters and digits: a lower-case start after one is
    // passed over (upper-case ones are left to the checks).
    const std::uint32_t alnumBefore = (alnum << 1U) | (before.alnum >> 31U);
    const std::uint32_t afterWord = lower & alnumBefore;
    // An IBAN's country: two capitals after a byte that is not a letter or a digit.
    const std::uint32_t country =
        upper & ((upper << 1U) | (before.upper >> 31U)) & ~((alnum << 2U) | (before.alnum >> 30U));
    before = {alnum, upper};
    const std::uint32_t openers = classBit<1>(ca) | country;
    const std::uint32_t email =
        equal(b, '@') & ~(equal(a, '@') | equal(a, ' ') | controls) & t.atSigns;
    word.anchors |= std::uint64_t{(tokens & ~afterWord) | others | email} << shift;
    word.digitStarts |= std::uint64_t{digitsAfter & ~digits & ~lower} << shift;
    word.digits |= std::uint64_t{digits} << shift;
    word.separators |= std::uint64_t{separators} << shift;
    word.wideSpaces |= std::uint64_t{top(a)} << shift;
    word.openers |= std::uint64_t{openers} << shift;
    word.capitals |= std::uint64_t{upper} << shift;
    word.letters |= std::uint64_t{upper | lower} << shift;
    const __m256i lead = _mm256_sub_epi8(a, _mm256_set1_epi8('2'));
    word.cardLeads |=
        std::uint64_t{top(_mm256_cmpeq_epi8(_mm256_min_epu8(lead, _mm256_set1_epi8(4)), lead))}
        << shift;
}

#endif

}  // namespace

struct FindingAnchors::Passes {
    static Word scalarWord(const FindingAnchors& table, const unsigned char* text, std::size_t size,
                           std::size_t w) {
        Word word{};
        const std::size_t k = w * 64;
        for (std::size_t j = 0; j < 64 && k + j < size; ++j) {
            const unsigned c = text[k + j];
            const std::uint64_t bit = std::uint64_t{1} << j;
            if (k + j + 1 < size) {
                const unsigned next = text[k + j + 1];
                if ((table.first_[c] & table.second_[next] & ~table.digitStartPairs_) != 0)
                    word.anchors |= bit;
                else if (table.digitStarts_ && isDigit(next) && !isDigit(c) && !isLower(c))
                    word.digitStarts |= bit;
            }
            if (isDigit(c))
                word.digits |= bit;
            if (c >= '2' && c <= '6')
                word.cardLeads |= bit;
            if (c == ' ' || c == '-' || c == '.' || c == '/')
                word.separators |= bit;
            if (isWideSpaceEnd(c))
                word.wideSpaces |= bit;
            if (c == '+' || c == '(' || (c >= 'A' && c <= 'Z'))
                word.openers |= bit;
            if (c >= 'A' && c <= 'Z')
                word.capitals |= bit;
            if ((c >= 'A' && c <= 'Z') || isLower(c))
                word.letters |= bit;
        }
        return word;
    }

#if defined(__x86_64__)
    __attribute__((target("avx2"))) static void markAvx2(const FindingAnchors& anchors,
                                                         const unsigned char* text,
                                                         std::size_t size, std::uint64_t* words) {
        const Nibbles& n = anchors.nibbles_;
        const Tables t{table(n.firstLow),
                       table(n.firstHigh),
                       table(n.secondLow),
                       table(n.secondHigh),
                       table(classTables.first),
                       table(classTables.second),
                       _mm256_set1_epi8(static_cast<char>(n.tokenBuckets)),
                       anchors.atSigns_ ? ~std::uint32_t{0} : 0};
        const std::size_t count = (size + 63) / 64;
        // The first word (nothing before it to read) and the words whose pairs reach the end go
        // the scalar way.
        Word current = scalarWord(anchors, text, size, 0);
        bool lettersBefore = false;
        Neighbours before{};
        for (std::size_t j = 32; j < 64 && j < size; ++j) {
            before.alnum |= std::uint32_t{isAlnum(text[j])} << (j - 32);
            before.upper |= std::uint32_t{text[j] >= 'A' && text[j] <= 'Z'} << (j - 32);
        }
        const std::uint64_t digitStarts = anchors.digitStarts_ ? ~std::uint64_t{0} : 0;
        for (std::size_t w = 0; w < count; ++w) {
            Word next{};
            if (w + 1 < count) {
                const std::size_t k = (w + 1) * 64;
                if (k + 65 <= size) {
                    block(text, k, t, next, 0, before);
                    block(text, k + 32, t, next, 32, before);
                    next.digitStarts &= digitStarts;
                } else {
                    next = scalarWord(anchors, text, size, w + 1);
                }
            }
            words[w] = current.anchors | numbersWorthALook(current, next, lettersBefore);
            lettersBefore = current.letters != 0;
            current = next;
        }
    }

    static bool hasAvx2() {
        static const bool has = __builtin_cpu_supports("avx2") != 0;
        return has;
    }
#endif
};

FindingAnchors::FindingAnchors(std::span<const AnchorSpec> specs) {
    std::vector<Pair> pairs;
    std::vector<Bucket> buckets;
    if (specs.size() > std::numeric_limits<std::uint64_t>::digits)
        throw std::invalid_argument("More anchors than a word has bits.");
    for (std::size_t spec = 0; spec < specs.size(); ++spec) {
        const std::string_view text = specs[spec].pairs;
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == ' ') {
                ++i;
            } else if (text.substr(i, atSignRule.size()) == atSignRule) {
                pairs.push_back({setOf([](unsigned c) { return c > ' ' && c != '@'; }),
                                 setOf([](unsigned c) { return c == '@'; }), spec});
                atSigns_ = true;
                i += atSignRule.size();
            } else if (text.substr(i, digitStartRule.size()) == digitStartRule) {
                pairs.push_back({setOf([](unsigned c) { return !isDigit(c) && !isLower(c); }),
                                 setOf(isDigit), spec});
                digitStartPairs_ |= std::uint64_t{1} << (pairs.size() - 1);
                digitStarts_ = true;
                i += digitStartRule.size();
            } else {
                const ByteSet first = parseByte(text, i);
                const ByteSet second = parseByte(text, i);
                pairs.push_back({first, second, spec});
                buckets.push_back({first, second, specs[spec].startsToken});
            }
        }
    }
    if (pairs.size() > std::numeric_limits<std::uint64_t>::digits)
        throw std::invalid_argument("More anchor pairs than a word has bits.");
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        for (unsigned c = 0; c < 256; ++c) {
            if (contains(pairs[p].first, c))
                first_[c] |= std::uint64_t{1} << p;
            if (contains(pairs[p].second, c))
                second_[c] |= std::uint64_t{1} << p;
        }
    }
    for (std::size_t p = 0; p < pairs.size(); ++p)
        specOfPair_[p] = static_cast<std::uint8_t>(pairs[p].spec);
    buckets = bucketsOf(std::move(buckets));
    for (std::size_t bucket = 0; bucket < buckets.size(); ++bucket) {
        const auto bit = static_cast<unsigned char>(1U << bucket);
        for (unsigned c = 0; c < 256; ++c) {
            if (contains(buckets[bucket].first, c)) {
                nibbles_.firstLow[c & 15U] |= bit;
                nibbles_.firstHigh[c >> 4U] |= bit;
            }
            if (contains(buckets[bucket].second, c)) {
                nibbles_.secondLow[c & 15U] |= bit;
                nibbles_.secondHigh[c >> 4U] |= bit;
            }
        }
        if (buckets[bucket].startsToken)
            nibbles_.tokenBuckets |= bit;
    }
}

void FindingAnchors::mark(const unsigned char* text, std::size_t size, std::uint64_t* words) const {
#if defined(__x86_64__)
    if (Passes::hasAvx2()) {
        Passes::markAvx2(*this, text, size, words);
        return;
    }
#endif
    const std::size_t count = (size + 63) / 64;
    Word current = count > 0 ? Passes::scalarWord(*this, text, size, 0) : Word{};
    bool lettersBefore = false;
    for (std::size_t w = 0; w < count; ++w) {
        const Word next = w + 1 < count ? Passes::scalarWord(*this, text, size, w + 1) : Word{};
        words[w] = current.anchors | numbersWorthALook(current, next, lettersBefore);
        lettersBefore = current.letters != 0;
        current = next;
    }
}

}  // namespace tarven
