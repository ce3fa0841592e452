#include "core/national_id_finder.h"

#include <array>
#include <string>

namespace tarven::national_ids {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

class Reader {
public:
    explicit Reader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()) {}

    [[nodiscard]] unsigned char at(std::size_t i) const { return i < n_ ? p_[i] : 0; }
    [[nodiscard]] unsigned char before(std::size_t i) const { return i > 0 ? p_[i - 1] : 0; }
    [[nodiscard]] static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
    [[nodiscard]] static bool upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
    [[nodiscard]] static bool alpha(unsigned char c) { return upper(c) || (c >= 'a' && c <= 'z'); }
    [[nodiscard]] static bool alnum(unsigned char c) { return digit(c) || alpha(c); }
    [[nodiscard]] std::string_view view(std::size_t start, std::size_t end) const {
        return {reinterpret_cast<const char*>(p_) + start, end - start};
    }
    [[nodiscard]] std::size_t size() const { return n_; }

    [[nodiscard]] std::size_t digitsEnd(std::size_t i, std::size_t limit) const {
        const std::size_t stop = std::min(n_, i + limit + 1);
        while (i < stop && digit(p_[i]))
            ++i;
        return i;
    }

    // The space at i that groups digits, as its bytes: an ASCII space, or one of the spaces
    // that word processors and web pages paste (no-break, narrow no-break, thin, figure); empty
    // when there is none.
    [[nodiscard]] std::string_view spaceAt(std::size_t i) const {
        if (at(i) == ' ')
            return view(i, i + 1);
        if (at(i) == 0xC2 && at(i + 1) == 0xA0)
            return view(i, i + 2);
        if (at(i) == 0xE2 && at(i + 1) == 0x80 &&
            (at(i + 2) == 0xAF || at(i + 2) == 0x89 || at(i + 2) == 0x87)) {
            return view(i, i + 3);
        }
        return {};
    }

    // The separator at i among `kinds` (' ' standing for every space of spaceAt), or empty.
    [[nodiscard]] std::string_view separatorAt(std::size_t i, std::string_view kinds) const {
        if (kinds.find(' ') != std::string_view::npos) {
            if (const std::string_view space = spaceAt(i); !space.empty())
                return space;
        }
        if (i < n_ && p_[i] != ' ' &&
            kinds.find(static_cast<char>(p_[i])) != std::string_view::npos)
            return view(i, i + 1);
        return {};
    }

    // The separator that ends at `end` (one of spaceAt, - . / _ \ or :), or empty.
    [[nodiscard]] std::string_view separatorBefore(std::size_t end) const {
        for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
            const std::string_view s = spaceAt(end - length);
            if (s.size() == length)
                return s;
        }
        const unsigned char c = before(end);
        if (c == '-' || c == '.' || c == '/' || c == '_' || c == '\\' || c == ':')
            return view(end - 1, end);
        return {};
    }

    // Whether nothing that continues a number follows `end`: no letter or digit, and no
    // separator of `kinds` with a digit after it.
    [[nodiscard]] bool endsAt(std::size_t end, std::string_view kinds) const {
        if (alnum(at(end)))
            return false;
        const std::string_view s = separatorAt(end, kinds);
        return s.empty() || !digit(at(end + s.size()));
    }

    // Whether nothing that continues a number follows `end`: no letter or digit, and not
    // `separator` with a digit after it.
    [[nodiscard]] bool endsAtSeparated(std::size_t end, std::string_view separator) const {
        if (alnum(at(end)))
            return false;
        return end + separator.size() > n_ || view(end, end + separator.size()) != separator ||
               !digit(at(end + separator.size()));
    }

private:
    const unsigned char* p_;
    std::size_t n_;
};

// Groups of `lengths` characters from `start` joined by one separator of `kinds` throughout,
// and nothing after them that continues the number; `chars` receives them without the
// separators. A group's characters are digits, or where `letters` names its index, also the
// letters A and B (Corsica's departments). Returns the end, or none.
std::size_t groups(const Reader& r, std::size_t start, std::initializer_list<std::size_t> lengths,
                   std::string_view kinds, std::string& chars, std::size_t letters = none) {
    chars.clear();
    std::string_view separator;
    std::size_t i = start;
    std::size_t index = 0;
    for (const std::size_t length : lengths) {
        if (index > 0) {
            const std::string_view s = r.separatorAt(i, kinds);
            if (s.empty() || (!separator.empty() && s != separator))
                return none;
            separator = s;
            i += s.size();
        }
        for (std::size_t j = 0; j < length; ++j, ++i) {
            const unsigned char c = r.at(i);
            if (!Reader::digit(c) && !(index == letters && (c == 'A' || c == 'B')))
                return none;
            chars.push_back(static_cast<char>(c));
        }
        ++index;
    }
    const bool ends = separator.empty() ? r.endsAt(i, kinds) : r.endsAtSeparated(i, separator);
    return ends ? i : none;
}

// A UK National Insurance number from its letters at `start`: AB123456C, AB 12 34 56 C,
// AB 123456 C.
std::optional<IdMatch> ninoAt(const Reader& r, std::size_t start) {
    std::string chars{static_cast<char>(r.at(start)), static_cast<char>(r.at(start + 1))};
    std::size_t i = start + 2;
    const std::string_view space = r.spaceAt(i);
    i += space.size();
    const bool block = r.digitsEnd(i, 6) == i + 6;
    for (int pair = 0; pair < 3; ++pair) {
        if (pair > 0 && !space.empty() && !block) {
            if (r.spaceAt(i) != space)
                return std::nullopt;
            i += space.size();
        }
        if (!Reader::digit(r.at(i)) || !Reader::digit(r.at(i + 1)))
            return std::nullopt;
        chars.push_back(static_cast<char>(r.at(i)));
        chars.push_back(static_cast<char>(r.at(i + 1)));
        i += 2;
    }
    if (!space.empty()) {
        if (r.spaceAt(i) != space)
            return std::nullopt;
        i += space.size();
    }
    chars.push_back(static_cast<char>(r.at(i)));
    ++i;
    if (Reader::alnum(r.at(i)) || !ukNationalInsuranceNumber(chars))
        return std::nullopt;
    return IdMatch{start, i, Scheme::ukNino};
}

// A Spanish NIE from its letter at `start`: X1234567L, X-1234567-L, X1234567-L.
std::optional<IdMatch> nieAt(const Reader& r, std::size_t start) {
    std::size_t i = start + (r.at(start + 1) == '-' ? 2 : 1);
    const std::size_t digitsEnd = r.digitsEnd(i, 7);
    if (digitsEnd - i != 7)
        return std::nullopt;
    std::string chars(1, static_cast<char>(r.at(start)));
    chars += r.view(i, digitsEnd);
    i = digitsEnd;
    if (r.at(i) == '-')
        ++i;
    chars.push_back(static_cast<char>(r.at(i)));
    ++i;
    if (Reader::alnum(r.at(i)) || !spanishDniOrNie(chars))
        return std::nullopt;
    return IdMatch{start, i, Scheme::esDniNie};
}

std::optional<IdMatch> letterLedAt(const Reader& r, std::size_t d) {
    if (Reader::upper(r.before(d))) {
        if (d >= 6 && !Reader::alnum(r.before(d - 6))) {
            bool capitals = true;
            for (std::size_t i = d - 6; i < d && capitals; ++i)
                capitals = Reader::upper(r.at(i));
            if (capitals && d + 10 <= r.size() && !Reader::alnum(r.at(d + 10)) &&
                italianFiscalCode(r.view(d - 6, d + 10))) {
                return IdMatch{d - 6, d + 10, Scheme::itFiscalCode};
            }
        }
        if (d >= 2 && Reader::upper(r.at(d - 2)) && !Reader::alnum(r.before(d - 2)))
            return ninoAt(r, d - 2);
        const unsigned char letter = r.at(d - 1);
        if ((letter == 'X' || letter == 'Y' || letter == 'Z') && !Reader::alnum(r.before(d - 1)))
            return nieAt(r, d - 1);
        return std::nullopt;
    }
    // AB 12 34 56 C
    if (const std::string_view s = r.separatorBefore(d);
        !s.empty() && r.spaceAt(d - s.size()) == s && d >= s.size() + 2) {
        const std::size_t letters = d - s.size() - 2;
        if (Reader::upper(r.at(letters)) && Reader::upper(r.at(letters + 1)) &&
            !Reader::alnum(r.before(letters))) {
            return ninoAt(r, letters);
        }
    }
    if (r.before(d) == '-' && d >= 2) {
        const unsigned char letter = r.at(d - 2);
        if ((letter == 'X' || letter == 'Y' || letter == 'Z') && !Reader::alnum(r.before(d - 2)))
            return nieAt(r, d - 2);
    }
    return std::nullopt;
}

std::optional<IdMatch> digitLedAt(const Reader& r, std::size_t d) {
    const std::size_t runEnd = r.digitsEnd(d, 15);
    const std::size_t run = runEnd - d;
    std::string chars;
    const auto match = [d](std::size_t end, Scheme scheme) -> std::optional<IdMatch> {
        if (end == none)
            return std::nullopt;
        return IdMatch{d, end, scheme};
    };
    switch (run) {
        case 1: {
            // 1 85 05 78 006 084 36, Corsica's 2A or 2B as its department.
            const std::size_t end = groups(r, d, {1, 2, 2, 2, 3, 3, 2}, " ", chars, 3);
            if (end != none && frenchNir(chars))
                return match(end, Scheme::frNir);
            return std::nullopt;
        }
        case 3: {
            if (std::size_t end = groups(r, d, {3, 2, 4}, " -", chars);
                end != none && usSocialSecurityNumber(chars)) {
                return match(end, Scheme::usSsn);
            }
            if (std::size_t end = groups(r, d, {3, 3, 3}, " -", chars);
                end != none && canadianSocialInsuranceNumber(chars)) {
                return match(end, Scheme::caSin);
            }
            // 111.444.777-35: dots, then a hyphen before the check digits.
            if (r.at(runEnd) == '.') {
                const std::size_t end = d + 14;
                if (end <= r.size() && r.at(d + 7) == '.' && r.at(d + 11) == '-' &&
                    r.endsAt(end, "-.")) {
                    chars = std::string(r.view(d, d + 3)) + std::string(r.view(d + 4, d + 7)) +
                            std::string(r.view(d + 8, d + 11)) + std::string(r.view(d + 12, end));
                    if (brazilianCpf(chars))
                        return match(end, Scheme::brCpf);
                }
            }
            return std::nullopt;
        }
        case 4: {
            const std::size_t end = groups(r, d, {4, 4, 4}, " -", chars);
            if (end == none || !aadhaarNumber(chars))
                return std::nullopt;
            // Three years (2004 1993 1995) pass the check one time in ten.
            bool years = true;
            for (std::size_t i = 0; i < 12 && years; i += 4)
                years = chars.compare(i, 2, "19") == 0 || chars.compare(i, 2, "20") == 0;
            return years ? std::nullopt : match(end, Scheme::inAadhaar);
        }
        case 6:
        case 15: {
            // 185057800608436, or with Corsica's department: 185052A00608435.
            const std::size_t end = d + 15;
            if (end > r.size() || Reader::alnum(r.at(end)) ||
                (r.at(end) == '.' && Reader::digit(r.at(end + 1)))) {
                return std::nullopt;
            }
            if (run == 6 && (r.at(d + 5) != '2' || (r.at(d + 6) != 'A' && r.at(d + 6) != 'B') ||
                             r.digitsEnd(d + 7, 8) != end)) {
                return std::nullopt;
            }
            if (frenchNir(r.view(d, end)))
                return match(end, Scheme::frNir);
            return std::nullopt;
        }
        case 8: {
            // 12345678Z, 12345678-Z.
            std::size_t letter = runEnd;
            if (r.at(letter) == '-')
                ++letter;
            if (!Reader::upper(r.at(letter)) || Reader::alnum(r.at(letter + 1)))
                return std::nullopt;
            chars = std::string(r.view(d, runEnd)) + static_cast<char>(r.at(letter));
            if (spanishDniOrNie(chars))
                return match(letter + 1, Scheme::esDniNie);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// The words that name a scheme, lower case, and the number of digits it is written with.
struct ContextWord {
    std::string_view word;
    Scheme scheme;
    std::size_t digits;
};

constexpr std::array<ContextWord, 8> contextWords{{
    {"bsn", Scheme::nlBsn, 9},
    {"burgerservicenummer", Scheme::nlBsn, 9},
    {"steuer-idnr", Scheme::deTaxId, 11},
    {"steuer-id", Scheme::deTaxId, 11},
    {"steuerliche identifikationsnummer", Scheme::deTaxId, 11},
    {"idnr", Scheme::deTaxId, 11},
    {"cpf", Scheme::brCpf, 11},
    {"aadhaar", Scheme::inAadhaar, 12},
}};

bool valid(Scheme scheme, std::string_view digits) {
    switch (scheme) {
        case Scheme::nlBsn:
            return dutchBsn(digits);
        case Scheme::deTaxId:
            return germanTaxId(digits);
        case Scheme::brCpf:
            return brazilianCpf(digits);
        case Scheme::inAadhaar:
            return aadhaarNumber(digits);
        default:
            return false;
    }
}

}  // namespace

std::optional<IdMatch> numberAt(std::string_view text, std::size_t d) {
    const Reader r(text);
    if (d >= r.size() || !Reader::digit(r.at(d)) || Reader::digit(r.before(d)))
        return std::nullopt;
    // Letters lead only after a capital, a space or a hyphen.
    const unsigned char prev = r.before(d);
    if (Reader::upper(prev) || prev == '-' || prev == ' ' || prev >= 0x80) {
        if (const std::optional<IdMatch> led = letterLedAt(r, d); led || Reader::alpha(prev))
            return led;
    } else if (Reader::alpha(prev)) {
        return std::nullopt;
    }
    // Not a later group of a longer sequence, nor inside a compound token (a version, a path,
    // a time); a word and a colon only label what follows.
    if (const std::string_view s = r.separatorBefore(d); !s.empty()) {
        const unsigned char b = r.before(d - s.size());
        const bool space = s.size() > 1 || s == " ";
        if (Reader::digit(b) || (!space && s != ":" && Reader::alpha(b)))
            return std::nullopt;
    }
    return digitLedAt(r, d);
}

std::optional<IdMatch> namedNumberAt(std::string_view text, std::size_t d, std::size_t end) {
    const Reader r(text);
    const std::size_t digits = end - d;
    // Each place within 40 characters before the digits where a word ends.
    std::size_t characters = 0;
    for (std::size_t i = d; i > 0 && characters <= 40; --i) {
        if ((r.at(i) & 0xC0U) != 0x80U)
            ++characters;
        if (!Reader::alpha(r.at(i - 1)) || Reader::alpha(r.at(i)))
            continue;
        for (const ContextWord& word : contextWords) {
            const std::size_t length = word.word.size();
            if (word.digits != digits || length > i || Reader::alpha(r.before(i - length)))
                continue;
            bool same = true;
            for (std::size_t j = 0; j < length && same; ++j) {
                const unsigned char c = r.at(i - length + j);
                same = (Reader::upper(c) ? c + 32 : c) == static_cast<unsigned char>(word.word[j]);
            }
            if (same && valid(word.scheme, r.view(d, end)))
                return IdMatch{d, end, word.scheme};
        }
    }
    return std::nullopt;
}

}  // namespace tarven::national_ids
