#include "core/findings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#include "core/checksums.h"
#include "core/email_addresses.h"
#include "core/finding_anchors.h"
#include "core/national_id_finder.h"
#include "core/test_card_numbers.h"

namespace tarven {

namespace {

// A kind's place in the table of kinds below.
using KindIndex = std::uint8_t;

// Character classes, one bit each, of the alphabets the rules read.
enum : std::uint16_t {
    digit = 1U << 0U,
    upper = 1U << 1U,
    lower = 1U << 2U,
    base64url = 1U << 3U,   // A-Z a-z 0-9 - _
    base64 = 1U << 4U,      // A-Z a-z 0-9 + /
    awsChar = 1U << 5U,     // A-Z 2-7
    localChar = 1U << 6U,   // what people put before the '@' of an address: A-Z a-z 0-9 . _ % + -
    hostChar = 1U << 7U,    // A-Z a-z 0-9 -
    schemeChar = 1U << 8U,  // A-Z a-z 0-9 + . -
    slackChar = 1U << 9U,   // A-Z a-z 0-9 -
    alnum = digit | upper | lower,
    alpha = upper | lower,
};

constexpr std::array<std::uint16_t, 256> classes = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        std::uint16_t bits = 0;
        const bool isDigit = c >= '0' && c <= '9';
        const bool isUpper = c >= 'A' && c <= 'Z';
        const bool isLower = c >= 'a' && c <= 'z';
        const bool isAlnum = isDigit || isUpper || isLower;
        if (isDigit)
            bits |= digit;
        if (isUpper)
            bits |= upper;
        if (isLower)
            bits |= lower;
        if (isAlnum || c == '-' || c == '_')
            bits |= base64url;
        if (isAlnum || c == '+' || c == '/')
            bits |= base64;
        if (isUpper || (c >= '2' && c <= '7'))
            bits |= awsChar;
        if (isAlnum || c == '.' || c == '_' || c == '%' || c == '+' || c == '-')
            bits |= localChar;
        if (isAlnum || c == '-')
            bits |= hostChar | slackChar;
        if (isAlnum || c == '+' || c == '.' || c == '-')
            bits |= schemeChar;
        table[c] = bits;
    }
    return table;
}();

constexpr bool is(unsigned char c, std::uint16_t cls) {
    return (classes[c] & cls) != 0;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Longer than any token of a provider, or any part of a web token: a run beyond is none of them,
// and reading stops there rather than at the end of a long run of its alphabet.
constexpr std::size_t maxToken = 1024;
constexpr std::size_t maxJwtPart = std::size_t{16} * 1024;

// Lengths of IBANs by country, from the IBAN registry; 0 where a country has none.
constexpr std::size_t countries = std::size_t{26} * 26;

constexpr std::array<std::uint8_t, countries> ibanLengths = [] {
    std::array<std::uint8_t, countries> table{};
    constexpr std::string_view entries =
        "AD24AE23AL28AT20AZ28BA20BE16BG22BH22BI27BR29BY28CH21CR22CY28CZ24DE22DJ27DK18DO28EE20"
        "EG29ES24FI18FK18FO18FR27GB22GE22GI23GL18GR27GT28HN28HR21HU28IE22IL23IQ23IS26IT27JO30"
        "KW30KZ20LB28LC32LI21LT20LU20LV21LY25MC27MD24ME22MK19MN20MR27MT31MU30NI28NL18NO15OM23"
        "PK24PL28PS29PT25QA29RO24RS22RU33SA24SC31SD18SE24SI19SK24SM27SO23ST25SV28TL23TN24TR26"
        "UA29VA22VG24XK20YE30";
    for (std::size_t i = 0; i + 4 <= entries.size(); i += 4) {
        const auto index = static_cast<std::size_t>(entries[i] - 'A') * 26 +
                           static_cast<std::size_t>(entries[i + 1] - 'A');
        table[index] =
            static_cast<std::uint8_t>((entries[i + 2] - '0') * 10 + (entries[i + 3] - '0'));
    }
    return table;
}();

// Whether a telephone country code (1 to 3 digits) is one in use. Codes are prefix-free, so the
// two-digit codes decide which three-digit ones exist.
bool isCountryCode(std::string_view code) {
    constexpr std::string_view twoDigit =
        "20 27 30 31 32 33 34 36 39 40 41 43 44 45 46 47 48 49 51 52 53 54 55 56 57 58 60 61 62 "
        "63 64 65 66 81 82 84 86 90 91 92 93 94 95 98";
    if (code.size() == 1)
        return code == "1" || code == "7";
    if (code.front() == '1' || code.front() == '7' || code.front() == '0')
        return false;
    if (code.size() == 2)
        return twoDigit.find(code) != std::string_view::npos;
    if (twoDigit.find(code.substr(0, 2)) != std::string_view::npos)
        return false;
    return code.substr(0, 2) != "28" && code.substr(0, 2) != "83" && code.substr(0, 2) != "89";
}

// Whether a key's random part is a placeholder someone typed rather than a generated value:
// one that says so, or one with too few distinct characters, a long run of one character, or
// a long ascending sequence.
bool isPlaceholder(std::string_view body) {
    constexpr std::array<std::string_view, 10> words{
        "example", "xxxx",     "your",   "placeholder", "dummy",
        "sample",  "redacted", "insert", "replace",     "changeme"};
    std::array<bool, 256> seen{};
    int distinct = 0;
    int run = 1;
    int ascending = 1;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (!seen[c]) {
            seen[c] = true;
            ++distinct;
        }
        if (i > 0) {
            const auto before = static_cast<unsigned char>(body[i - 1]);
            run = c == before ? run + 1 : 1;
            ascending = c == before + 1 ? ascending + 1 : 1;
            if (run >= 6 || ascending >= 6)
                return true;
        }
    }
    if (distinct <= 3)
        return true;
    for (const std::string_view word : words) {
        if (body.size() < word.size())
            continue;
        for (std::size_t i = 0; i + word.size() <= body.size(); ++i) {
            bool match = true;
            for (std::size_t j = 0; j < word.size() && match; ++j) {
                const auto c = static_cast<unsigned char>(body[i + j]);
                const auto folded = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
                match = folded == word[j];
            }
            if (match)
                return true;
        }
    }
    return false;
}

// Base64url (no padding) to bytes; false on a length no encoder produces.
bool decodeBase64url(std::string_view in, std::string& out) {
    const auto value = [](unsigned char c) -> unsigned {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26U;
        if (c >= '0' && c <= '9')
            return c - '0' + 52U;
        return c == '-' ? 62U : 63U;
    };
    if (in.size() % 4 == 1)
        return false;
    out.clear();
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : in) {
        buffer = (buffer << 6U) | value(static_cast<unsigned char>(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> static_cast<unsigned>(bits)) & 0xFFU));
        }
    }
    return true;
}

// Whether every character is of standard base64.
bool allBase64(std::string_view in) {
    return std::all_of(in.begin(), in.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/';
    });
}

// Standard base64 without its padding to bytes; false on a length no encoder produces.
bool decodeBase64(std::string_view in, std::string& out) {
    std::string url(in);
    std::replace(url.begin(), url.end(), '+', '-');
    std::replace(url.begin(), url.end(), '/', '_');
    return decodeBase64url(url, out);
}

// A small JSON reader that only says whether a text is one JSON object, nesting bounded.
class JsonObjectCheck {
public:
    explicit JsonObjectCheck(std::string_view text) : text_(text) {}

    bool run() {
        skipSpace();
        if (at() != '{' || !value(0))
            return false;
        skipSpace();
        return pos_ == text_.size();
    }

private:
    static constexpr int maxDepth = 32;

    [[nodiscard]] char at() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void skipSpace() {
        while (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r')
            ++pos_;
    }
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }
    bool string() {
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (pos_ >= text_.size())
                    return false;
                ++pos_;
            }
        }
        return false;
    }
    bool number() {
        const std::size_t start = pos_;
        if (at() == '-')
            ++pos_;
        while ((at() >= '0' && at() <= '9') || at() == '.' || at() == 'e' || at() == 'E' ||
               at() == '+' || at() == '-') {
            ++pos_;
        }
        return pos_ > start && text_[pos_ - 1] >= '0' && text_[pos_ - 1] <= '9';
    }
    bool value(int depth) {
        skipSpace();
        switch (at()) {
            case '{':
                return container(depth, '}', true);
            case '[':
                return container(depth, ']', false);
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }
    bool container(int depth, char close, bool members) {
        if (depth >= maxDepth)
            return false;
        ++pos_;
        skipSpace();
        if (at() == close) {
            ++pos_;
            return true;
        }
        for (;;) {
            if (members) {
                skipSpace();
                if (at() != '"' || !string())
                    return false;
                skipSpace();
                if (at() != ':')
                    return false;
                ++pos_;
            }
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (at() == ',') {
                ++pos_;
                continue;
            }
            if (at() != close)
                return false;
            ++pos_;
            return true;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// For each first two digits of a card number, the lengths (as bits) some issuer gives numbers
// starting with them: a quick no before the exact prefix ranges.
constexpr std::array<std::uint32_t, 100> cardLengths = [] {
    constexpr std::uint32_t from13 = 0xFE000;  // 13 to 19
    constexpr std::uint32_t from14 = 0xFC000;
    constexpr std::uint32_t from16 = 0xF0000;
    std::array<std::uint32_t, 100> table{};
    for (std::size_t p = 40; p <= 49; ++p)
        table[p] = (1U << 13U) | (1U << 16U) | (1U << 19U);
    for (std::size_t p = 22; p <= 27; ++p)
        table[p] = from16;  // Mastercard, Mir
    for (std::size_t p = 51; p <= 55; ++p)
        table[p] = 1U << 16U;                                // Mastercard
    table[34] = table[37] = 1U << 15U;                       // Amex
    table[30] = table[36] = table[38] = table[39] = from14;  // Diners
    table[35] = from16;                                      // JCB
    table[60] = table[62] = table[64] = table[65] = from16;  // Discover, UnionPay
    table[50] = table[58] = table[63] = table[67] = from13;  // Maestro
    table[60] |= from13;
    return table;
}();

// Whether a value given to a password or secret stands for one rather than being one: a
// reference or template (${DB_PASSWORD}, $PASS, %PASS%, {{ .Values.password }}, <password>,
// os.environ["..."], process.env.X, getenv(...), a file path), a placeholder (changeme,
// your_password, xxxx, ****, ..., null), a type (str, Optional[str]) or a mask.
bool standsForAValue(std::string_view value) {
    if (value.empty())
        return true;
    const char first = value.front();
    if (first == '$' || first == '%' || first == '{' || first == '<' || first == '[' ||
        first == '/' || first == '@' || first == '#' || first == '(') {
        return true;
    }
    std::string folded;
    for (const char c : value)
        folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (std::all_of(value.begin(), value.end(), [first](char c) { return c == first; }))
        return true;
    constexpr std::array<std::string_view, 34> exact{
        "password",  "passwd", "pass",    "pwd",           "secret",   "changeme", "example",
        "redacted",  "null",   "none",    "nil",           "true",     "false",    "undefined",
        "empty",     "str",    "string",  "int",           "bool",     "bytes",    "text",
        "secretstr", "any",    "number",  "required",      "optional", "hidden",   "masked",
        "token",     "apikey", "api_key", "your_password", "test",     "default"};
    if (std::find(exact.begin(), exact.end(), folded) != exact.end())
        return true;
    constexpr std::array<std::string_view, 19> inside{
        "your", "example",      "placeholder", "changeme", "redacted", "xxxx",        "***",
        "...",  "{{",           "}}",          "${",       "environ",  "process.env", "getenv",
        "env(", "secretkeyref", "optional[",   "dummy",    "<"};
    return std::any_of(inside.begin(), inside.end(), [&folded](std::string_view word) {
        return folded.find(word) != std::string::npos;
    });
}

// What kind of value a key names, by its last word in any case and with _ - . or camelCase
// between words: a password, a secret, token or key, or an AWS or Azure key.
enum class KeyKind : std::uint8_t {
    other,
    password,
    secret,
    awsSecret,
    azureAccount,
    azureShared,
    authorization
};

KeyKind keyKindOf(std::string_view key) {
    // Every key named here ends in one of these letters, in either case.
    constexpr std::string_view lastLetters = "dDsSeEtTnNyY";
    if (key.empty() || lastLetters.find(key.back()) == std::string_view::npos)
        return KeyKind::other;
    std::array<char, 64> buffer{};  // lower case, without separators
    std::size_t folds = 0;
    for (const char c : key) {
        if (c == '_' || c == '-' || c == '.' || folds == buffer.size())
            continue;
        buffer[folds++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    const std::string_view folded(buffer.data(), folds);
    const auto endsWith = [&folded](std::string_view end) { return folded.ends_with(end); };
    // Whether the last `length` characters of the key begin a word of it.
    const auto wordStart = [&key](std::size_t length) {
        if (length >= key.size())
            return length == key.size();
        const char before = key[key.size() - length - 1];
        const char first = key[key.size() - length];
        return before == '_' || before == '-' || before == '.' ||
               (before >= 'a' && before <= 'z' && first >= 'A' && first <= 'Z');
    };
    if (endsWith("awssecretaccesskey") || endsWith("secretaccesskey") || folded == "awssecret")
        return KeyKind::awsSecret;
    if (folded == "accountkey")
        return KeyKind::azureAccount;
    if (folded == "sharedaccesskey")
        return KeyKind::azureShared;
    if (folded == "authorization" || folded == "proxyauthorization")
        return KeyKind::authorization;
    if (endsWith("password") || endsWith("passwd") || endsWith("passphrase") ||
        (endsWith("pwd") && wordStart(3)) || (endsWith("pass") && wordStart(4))) {
        return KeyKind::password;
    }
    for (const std::string_view end :
         {"secret", "apikey", "token", "secretkey", "signingkey", "encryptionkey", "appkey"}) {
        if (endsWith(end) &&
            (end.size() > 5 || wordStart(end.size()) || folded.size() > end.size()))
            return KeyKind::secret;
    }
    return KeyKind::other;
}

struct Candidate {
    KindIndex kind;
    std::size_t start;
    std::size_t end;
    std::string_view scheme;  // a national-id's; see Finding
};

// One pass over a text: the anchors of the first pass, then a check around each. Every check
// either reads a bounded number of bytes or a run that no other check of its kind reads again
// (a token never starts inside a run of its own alphabet), so the whole is linear.
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()) {}

    // The candidates of every kind, in no order.
    std::vector<Candidate> run();

    // The checks of the table of kinds, each called at a pair of its anchors, k being the
    // first byte of the pair.
    void awsAccessKeyAt(std::size_t k);
    void googleAt(std::size_t k);
    void githubAt(std::size_t k);
    void gitlabAt(std::size_t k);
    void slackAt(std::size_t k);
    void secretKeyAt(std::size_t k);
    void huggingFaceAt(std::size_t k);
    void npmAt(std::size_t k);
    void pypiAt(std::size_t k);
    void sendgridAt(std::size_t k);
    void jwtAt(std::size_t k);
    // The checks are called wherever their anchors are, and the first pass passes over none
    // of these: most are no start, and said so here they cost no call.
    void privateKeyAt(std::size_t k) {
        // k is the last dash of "-----BEGIN ", or the dash of "PuTTY-User-Key-File-".
        if (p_[k + 1] == 'U') {
            if (k >= 5 && startsWith(k - 5, "PuTTY-User-Key-File-") && !is(before(k - 5), alnum))
                puttyAt(k - 5);
        } else if (k >= 4 && startsWith(k - 4, "-----BEGIN ") && before(k - 4) != '-') {
            pemAt(k - 4);
        }
    }
    void urlAt(std::size_t k);
    void emailAt(std::size_t k) {
        // The '@' of an address's user information is no e-mail's.
        if (k + 1 < userinfoStart_ || k + 1 > userinfoEnd_)
            addressAt(k + 1);
    }
    void digitsAt(std::size_t k);
    void keyValueAt(std::size_t k) {
        // Most separators follow no key named here: a URL's scheme, a word of prose, a time.
        constexpr std::string_view lastLetters = "dDsSeEtTnNyY\"' \t";
        const bool named = lastLetters.find(static_cast<char>(p_[k])) != std::string_view::npos;
        if (p_[k + 1] == '>') {
            if (named && is(p_[k], alpha))
                elementAt(k);
        } else if (p_[k + 1] == '-' ? at(k + 2) == '-' || (at(k + 2) == 'u' && at(k + 3) == ' ')
                                    : named) {
            keyOrOptionAt(k);
        }
    }

private:
    // The byte at i, or 0 outside the text (0 is in no class).
    [[nodiscard]] unsigned char at(std::size_t i) const { return i < n_ ? p_[i] : 0; }
    [[nodiscard]] unsigned char before(std::size_t i) const { return i > 0 ? p_[i - 1] : 0; }
    [[nodiscard]] bool startsWith(std::size_t i, std::string_view s) const {
        return i <= n_ && n_ - i >= s.size() && std::memcmp(p_ + i, s.data(), s.size()) == 0;
    }
    [[nodiscard]] std::size_t runOf(std::size_t i, std::uint16_t cls) const {
        while (i < n_ && is(p_[i], cls))
            ++i;
        return i;
    }
    // The end of a run of `cls` from i, stopping once it is longer than `limit`.
    [[nodiscard]] std::size_t runOf(std::size_t i, std::uint16_t cls, std::size_t limit) const {
        const std::size_t stop = std::min(n_, i + limit + 1);
        while (i < stop && is(p_[i], cls))
            ++i;
        return i;
    }
    [[nodiscard]] std::string_view view(std::size_t start, std::size_t end) const {
        return {reinterpret_cast<const char*>(p_) + start, end - start};
    }
    void add(KindIndex found, std::size_t start, std::size_t end) {
        found_.push_back({found, start, end, {}});
    }
    [[nodiscard]] std::string_view text() const { return {reinterpret_cast<const char*>(p_), n_}; }

    // The separator of digit groups that starts at i, named by its last byte, or 0: one of
    // space - . /, or a space that word processors, mail programs and web pages paste between
    // groups (U+00A0, U+202F, U+2009, U+2007), whose last bytes are none of ASCII's.
    [[nodiscard]] unsigned char separatorAt(std::size_t i) const {
        const unsigned char c = at(i);
        if (c == ' ' || c == '-' || c == '.' || c == '/')
            return c;
        if (c == 0xC2 && at(i + 1) == 0xA0)
            return 0xA0;
        if (c == 0xE2 && at(i + 1) == 0x80) {
            const unsigned char last = at(i + 2);
            if (last == 0xAF || last == 0x89 || last == 0x87)
                return last;
        }
        return 0;
    }
    // The length in bytes of a separator named by its last byte.
    static std::size_t separatorLength(unsigned char separator) {
        return separator < 0x80 ? 1 : separator == 0xA0 ? 2 : 3;
    }
    static bool isSpace(unsigned char separator) { return separator == ' ' || separator >= 0x80; }
    // Whether a letter is among the 48 bytes before `d`: where a word naming a number may be.
    [[nodiscard]] bool lettersBefore(std::size_t d) const {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        std::size_t i = d > 48 ? d - 48 : 0;
        for (; i + 8 <= d; i += 8) {
            std::uint64_t x = 0;
            std::memcpy(&x, p_ + i, 8);
            // A byte of 0x40 or more (letters, and a few others) has bit 6 or 7 set.
            if ((x & (ones * 0xC0)) != 0)
                return true;
        }
        for (; i < d; ++i) {
            if (p_[i] >= 0x40)
                return true;
        }
        return false;
    }
    // A national identity number at the digit `d`, or an unformatted one [d, end) after a word
    // that names it.
    void identityNumberAt(std::size_t d);
    void namedIdentityNumberAt(std::size_t d, std::size_t end);

    // A fixed-length body of `cls` at `start`, with no character of `edge` right after it.
    [[nodiscard]] bool exactRun(std::size_t start, std::size_t length, std::uint16_t cls,
                                std::uint16_t edge) const {
        const std::size_t end = runOf(start, cls, length);
        return end - start == length && !is(at(end), edge);
    }

    void pemAt(std::size_t start);
    // A PuTTY key file from its first line at `start` through its private lines and their MAC.
    void puttyAt(std::size_t start);
    void awsSecretAfter(std::size_t keyEnd);
    void valueAt(std::size_t i, KeyKind key, bool prose, bool ampersandEnds);
    void literalAt(std::size_t start, std::size_t end, KeyKind key, bool quoted);
    void elementAt(std::size_t k);
    void authorizationAt(std::size_t i);
    void optionAt(std::size_t k);
    void keyOrOptionAt(std::size_t k);
    void curlUserAt(std::size_t i);
    void addressAt(std::size_t sign);
    void stripeAt(std::size_t k);
    void openaiAt(std::size_t k);
    void anthropicAt(std::size_t k);
    // 30 alphanumerics and their CRC-32 in six base-62 digits, after a prefix of `prefix` bytes.
    void checksummedAt(std::size_t k, std::size_t prefix, KindIndex found);
    // xapp-<digit>-<id>-<digits>-<64 hex>
    void slackAppAt(std::size_t k);
    // https://hooks.slack.com/services/T…/B…/<secret> or …/workflows/…, from the scheme at
    // `scheme` to the path at `path`.
    void slackWebhookAt(std::size_t scheme, std::size_t path);
    // Where a digit follows a byte that is not one: card numbers, IBANs and telephone numbers.
    void numberAt(std::size_t d);

    // The label of a PEM boundary line from `i` through its closing dashes; returns the end of
    // the line's dashes, or none.
    std::size_t pemLabelEnd(std::size_t i, bool& isPrivate) const {
        std::size_t j = i;
        while (j < n_ && j - i <= 64 && (is(p_[j], upper | digit) || p_[j] == ' '))
            ++j;
        if (j == i || !startsWith(j, "-----"))
            return none;
        isPrivate = view(i, j).find("PRIVATE KEY") != std::string_view::npos;
        return j + 5;
    }

    // A password that stands for one: a variable, a mask of one repeated character.
    static bool isTemplate(std::string_view password) {
        const char first = password.front();
        if (first == '$' || first == '<' || first == '{' || first == '[' || first == '%') {
            return true;
        }
        return std::all_of(password.begin(), password.end(),
                           [first](char c) { return c == first; });
    }

    // The end of the run of digits from i, read eight at a time, stopping past `limit` digits.
    [[nodiscard]] std::size_t digitRunEnd(std::size_t i, std::size_t limit) const {
        const std::size_t stop = std::min(n_, i + limit + 1);
        if constexpr (std::endian::native == std::endian::little) {
            // Three words at once, without a branch: a run of up to 19 digits ends in them.
            if (limit <= 23 && i + 24 <= n_) {
                const auto inWord = [](std::uint64_t others) {
                    return static_cast<std::size_t>(std::countr_zero(others)) / 8;
                };
                const std::size_t first = inWord(nonDigits(p_ + i));
                const std::size_t second = inWord(nonDigits(p_ + i + 8));
                const std::size_t third = inWord(nonDigits(p_ + i + 16));
                const std::size_t length = first + (first == 8) * (second + (second == 8) * third);
                return i + std::min(length, limit + 1);
            }
            for (; i + 8 <= stop; i += 8) {
                const std::uint64_t others = nonDigits(p_ + i);
                if (others != 0)
                    return i + static_cast<std::size_t>(std::countr_zero(others)) / 8;
            }
        }
        while (i < stop && is(p_[i], digit))
            ++i;
        return i;
    }

    // The top bit of each of eight bytes that is not an ASCII digit.
    static std::uint64_t nonDigits(const unsigned char* bytes) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        std::uint64_t x = 0;
        std::memcpy(&x, bytes, 8);
        const std::uint64_t low = x & (ones * 0x7F);
        const std::uint64_t digits =
            (low + ones * 0x50) & ~(low + ones * 0x46) & ~x & (ones * 0x80);
        return ~digits & (ones * 0x80);
    }

    // Digit groups from `start` joined by one separator, the same throughout: a space, - or .,
    // and / where `slashJoins`.
    struct Groups {
        std::array<std::size_t, 8> start{};
        std::array<std::size_t, 8> length{};
        std::size_t count = 0;
        std::size_t digits = 0;
        bool more = false;  // the number goes on beyond the groups read
        [[nodiscard]] std::size_t end(std::size_t g) const { return start[g] + length[g]; }
    };

    [[nodiscard]] Groups groupsFrom(std::size_t start, bool slashJoins,
                                    std::size_t maxDigits) const {
        Groups groups;
        unsigned char separator = 0;
        std::size_t i = start;
        for (;;) {
            const std::size_t end = digitRunEnd(i, maxDigits);
            groups.start[groups.count] = i;
            groups.length[groups.count] = end - i;
            ++groups.count;
            groups.digits += end - i;
            if (groups.digits > maxDigits) {
                groups.more = true;
                return groups;
            }
            const unsigned char next = at(end);
            const unsigned char joint = separatorAt(end);
            const bool joins = joint != 0 && (joint != '/' || slashJoins);
            const std::size_t after = end + separatorLength(joint);
            if (!joins || (separator != 0 && joint != separator) || !is(at(after), digit)) {
                groups.more = is(next, alnum) || (next == '.' && is(at(end + 1), digit)) ||
                              (joins && is(at(after), digit));
                return groups;
            }
            if (groups.count == groups.start.size()) {
                groups.more = true;
                return groups;
            }
            separator = joint;
            i = after;
        }
    }

    // Digit groups from `d` joined by one separator, read once to their end. A card number or a
    // telephone number is the whole sequence, or a tail of it after a group of another length
    // (order 12 3582 9610 0515 2064); never a piece carved out of a longer sequence, which is
    // another number or the tail of an IBAN.
    void sequenceAt(std::size_t d);

    // Where the run of digits ending at `end` starts, not before `floor`, reading at most
    // `limit` digits back.
    [[nodiscard]] std::size_t runBackOf(std::size_t end, std::size_t floor,
                                        std::size_t limit) const {
        std::size_t start = end;
        while (start > floor && end - start < limit && is(p_[start - 1], digit))
            --start;
        return start;
    }

    // The end of the digit groups joined by `separator` from `start`, a digit: one pass, eight
    // bytes at a time while they are digits and lone separators ending in a digit.
    [[nodiscard]] std::size_t groupsEnd(std::size_t start, unsigned char separator) const {
        std::size_t i = start;
        if (separator >= 0x80) {
            const std::size_t width = separatorLength(separator);
            for (;;) {
                i = runOf(i, digit);
                if (separatorAt(i) != separator || !is(at(i + width), digit))
                    return i;
                i += width;
            }
        }
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t low = ones * 0x7F;
            // Nonzero unless the eight bytes are digits and lone separators ending in a digit.
            const auto stops = [this, separator](std::size_t at8) {
                std::uint64_t x = 0;
                std::memcpy(&x, p_ + at8, 8);
                const std::uint64_t y = x ^ (ones * separator);
                const std::uint64_t separators = ~(((y & low) + low) | y | low);
                return (nonDigits(p_ + at8) & ~separators) | (separators & (separators << 8U)) |
                       (separators >> 56U);
            };
            while (i + 16 <= n_ && (stops(i) | stops(i + 8)) == 0)
                i += 16;
            while (i + 8 <= n_ && stops(i) == 0)
                i += 8;
        }
        while (i < n_) {
            if (is(p_[i], digit)) {
                ++i;
            } else if (p_[i] == separator && is(at(i + 1), digit) && is(before(i), digit)) {
                i += 2;
            } else {
                break;
            }
        }
        return i;
    }

    // Whether the group before `start` is joined to it by `separator` and is four capitals and
    // digits holding a digit, or leads back by such groups to one: an IBAN's country and check
    // digits (HU43 5364), its letters (NL31 QZRT 0481) or a longer digit sequence.
    [[nodiscard]] bool continuesGroups(std::size_t start, unsigned char separator) const {
        const std::size_t width = separatorLength(separator);
        for (std::size_t i = start, groups = 0; groups < 8 && i >= 4 + width;
             ++groups, i -= 4 + width) {
            if (separatorAt(i - width) != separator || is(before(i - width - 4), alnum))
                return false;
            bool digits = false;
            for (std::size_t j = i - width - 4; j < i - width; ++j) {
                if (!is(p_[j], upper | digit))
                    return false;
                digits = digits || is(p_[j], digit);
            }
            if (digits)
                return true;
        }
        return false;
    }

    // A card number grouped as cards print them: in fours with a shorter last group, 4-6-5 or
    // 4-6-4, or one run.
    void cardAt(std::size_t d, const Groups& g);

    static bool isCardNumber(std::string_view number) {
        const std::size_t length = number.size();
        const auto p2 = static_cast<std::size_t>(number[0] - '0') * 10 +
                        static_cast<std::size_t>(number[1] - '0');
        if ((cardLengths[p2] & (1U << length)) == 0)
            return false;
        unsigned p6 = 0;
        for (std::size_t i = 0; i < 6; ++i)
            p6 = p6 * 10 + static_cast<unsigned>(number[i] - '0');
        const unsigned p1 = p6 / 100000;
        const unsigned p3 = p6 / 1000;
        const unsigned p4 = p6 / 100;
        const bool long16to19 = length >= 16 && length <= 19;
        const bool issuer =
            (p1 == 4 && (length == 13 || length == 16 || length == 19)) ||  // Visa
            (((p2 >= 51 && p2 <= 55) || (p4 >= 2221 && p4 <= 2720)) &&
             length == 16) ||                            // Mastercard
            ((p2 == 34 || p2 == 37) && length == 15) ||  // Amex
            ((p4 == 6011 || (p3 >= 644 && p3 <= 649) || p2 == 65 ||
              (p6 >= 622126 && p6 <= 622925)) &&
             long16to19) ||  // Discover
            (((p3 >= 300 && p3 <= 305) || p4 == 3095 || p2 == 36 || p2 == 38 || p2 == 39) &&
             length >= 14) ||                            // Diners
            (p4 >= 3528 && p4 <= 3589 && long16to19) ||  // JCB
            (p2 == 62 && long16to19) ||                  // UnionPay
            ((p4 == 5018 || p4 == 5020 || p4 == 5038 || p4 == 5893 || p4 == 6304 || p4 == 6759 ||
              (p4 >= 6761 && p4 <= 6763))) ||          // Maestro
            (p4 >= 2200 && p4 <= 2204 && long16to19);  // Mir
        if (!issuer || !checksums::luhnValid(number))
            return false;
        // Test numbers of one or two digits repeated (4111 1111 1111 1111) stand for a card.
        std::array<bool, 10> seen{};
        int distinct = 0;
        for (const char c : number) {
            if (!seen[static_cast<std::size_t>(c - '0')]) {
                seen[static_cast<std::size_t>(c - '0')] = true;
                ++distinct;
            }
        }
        return distinct > 2 && !isPublishedTestCardNumber(number);
    }

    void ibanAt(std::size_t start);

    // +<country code> and 8 to 15 digits in groups, a trunk "(0)" or an area code in brackets,
    // the groups joined by spaces of one kind, hyphens or dots.
    // From `from`: after '+' at `plus`, or after 00 dialled in its place (0049 30 12345678,
    // 001 415-555-0160), then in two groups at least and never grouped as cards print them.
    void internationalPhoneAt(std::size_t plus, std::size_t from);

    // A national number: (NXX) NXX-XXXX, NXX-NXX-XXXX and the like, a number dialled with a
    // leading trunk 0 in two to five groups (020 7946 0958, 06 12 34 56 78), an Indian mobile
    // (98765 43210), an Australian 1300 or 1800 number, or an international number dialled
    // with 00 (0049 30 12345678).
    void nationalPhoneAt(std::size_t d, const Groups& g);

    // Two or more groups dialled with a trunk 0 first: 9 (10 in two groups) to 12 digits.
    [[nodiscard]] bool trunkNumber(const Groups& g) const {
        const std::size_t first = g.start[0];
        if (g.count < 2 || p_[first] != '0' || g.length[0] < 2 || g.length[0] > 5 ||
            p_[first + 1] == '0') {
            return false;
        }
        // 078-05-1120 is grouped as a US social security number, which no one dials.
        if (g.count == 3 && g.length[0] == 3 && g.length[1] == 2 && g.length[2] == 4)
            return false;
        std::size_t digits = 0;
        for (std::size_t group = 0; group < g.count; ++group) {
            if (group > 0 && (g.length[group] < 2 || g.length[group] > 8))
                return false;
            digits += g.length[group];
        }
        // Two groups of nine digits in all read as a postal code and its extension (02110-1301).
        return digits >= (g.count == 2 ? 10U : 9U) && digits <= 12;
    }

    // 00, a country code and the national number, in two or more groups: the country code a
    // group of its own or after the 00 (00 49 30 12345678, 0049 30 12345678), 8 to 15 digits
    // after the 00.
    [[nodiscard]] bool internationalPrefix(const Groups& g) const {
        const std::size_t first = g.start[0];
        if (g.count < 2 || g.length[0] < 2 || g.length[0] > 5 || p_[first] != '0' ||
            p_[first + 1] != '0' || g.digits < 10 || g.digits > 17) {
            return false;
        }
        const std::string_view code =
            g.length[0] == 2 ? view(g.start[1], g.end(1)) : view(first + 2, g.end(0));
        if (code.empty() || code.size() > 3 || !isCountryCode(code) ||
            (g.count == 2 && g.length[0] == 2)) {
            return false;
        }
        // Four or more groups of four but the last are grouped as cards print them.
        bool printedAsCard = g.count >= 4;
        for (std::size_t group = 0; group + 1 < g.count && printedAsCard; ++group)
            printedAsCard = g.length[group] == 4;
        if (printedAsCard)
            return false;
        for (std::size_t group = 1; group < g.count; ++group) {
            if (p_[g.start[group] - 1] != p_[g.start[1] - 1] || p_[g.start[1] - 1] == '/')
                return false;
        }
        return true;
    }

    // A trunk number in spaced groups from `d` to `end`, then a hyphen and an extension of one
    // to five digits, as Germans write a direct line (030 123456-78).
    void extensionPhoneAt(std::size_t d, std::size_t end, unsigned char separator);

    // Whether the groups from `d` to `end` joined by separators `width` bytes wide are 1, 2,
    // 2, 2, 3, 3 and 2 digits long, as a French NIR is grouped.
    [[nodiscard]] bool nirShaped(std::size_t d, std::size_t end, std::size_t width) const {
        constexpr std::array<std::size_t, 7> lengths{1, 2, 2, 2, 3, 3, 2};
        std::size_t i = d;
        for (const std::size_t length : lengths) {
            if (i != d)
                i += width;
            const std::size_t groupEnd = runOf(i, digit, length);
            if (groupEnd - i != length || groupEnd > end)
                return false;
            i = groupEnd;
        }
        return i == end;
    }

    // (NXX) NXX-XXXX, a trunk area code in brackets: (020) 7946 0958, or a Brazilian area code
    // of two digits: (11) 98765-4321, (21) 2345-6789.
    void parenthesisedPhoneAt(std::size_t open);

    const unsigned char* p_;
    std::size_t n_;
    std::size_t userinfoStart_ = none;
    std::size_t userinfoEnd_ = none;
    std::size_t sequenceEnd_ = 0;  // the end of the last digit-group sequence read
    std::vector<Candidate> found_;
};

using Check = void (Scanner::*)(std::size_t k);

// A kind of finding: its identifier, what the user reads, how sure a finding of it is, where
// its findings may begin (see AnchorSpec) and the check called there. Kinds found by one check
// share its anchors; their order is the order of findingKinds(), secrets first.
struct KindRow {
    FindingKind kind;
    AnchorSpec anchors;
    Check check;
};

constexpr Confidence high = Confidence::high;
constexpr Confidence possible = Confidence::possible;
constexpr bool anywhere = false;  // AnchorSpec::startsToken
// The separator after a key (KEY=value, key: value, "key": "value", key = value), the end of
// an element's opening tag (<password>) and the dashes of a long option (--password value).
constexpr AnchorSpec keyValues{"[A-Za-z0-9_\"' ][=:] [A-Za-z]> [\t \"']-", anywhere};

constexpr std::array kinds{
    KindRow{{"private-key", "Looks like a private key", high}, {"-B -U"}, &Scanner::privateKeyAt},
    KindRow{{"aws-access-key-id", "Looks like an AWS access key ID", high},
            {"AK AS"},
            &Scanner::awsAccessKeyAt},
    KindRow{{"github-token", "Looks like a GitHub token", high}, {"gh gi"}, &Scanner::githubAt},
    KindRow{{"gitlab-token", "Looks like a GitLab token", high}, {"gl"}, &Scanner::gitlabAt},
    KindRow{{"slack-token", "Looks like a Slack token", high}, {"xo xa"}, &Scanner::slackAt},
    KindRow{{"slack-webhook", "Looks like a Slack webhook", high}, {":/"}, &Scanner::urlAt},
    KindRow{{"stripe-key", "Looks like a Stripe key", high}, {"[sr]k"}, &Scanner::secretKeyAt},
    KindRow{{"google-api-key", "Looks like a Google API key", high}, {"AI"}, &Scanner::googleAt},
    KindRow{{"openai-key", "Looks like an OpenAI API key", high}, {"[sr]k"}, &Scanner::secretKeyAt},
    KindRow{{"anthropic-key", "Looks like an Anthropic API key", high},
            {"[sr]k"},
            &Scanner::secretKeyAt},
    KindRow{{"huggingface-token", "Looks like a Hugging Face token", high},
            {"hf"},
            &Scanner::huggingFaceAt},
    KindRow{{"npm-token", "Looks like an npm token", high}, {"np"}, &Scanner::npmAt},
    KindRow{{"pypi-token", "Looks like a PyPI token", high}, {"py"}, &Scanner::pypiAt},
    KindRow{{"sendgrid-key", "Looks like a SendGrid API key", high}, {"SG"}, &Scanner::sendgridAt},
    KindRow{{"jwt", "Looks like a JSON Web Token", high}, {"ey"}, &Scanner::jwtAt},
    KindRow{{"url-password", "Looks like a password in an address", high}, {":/"}, &Scanner::urlAt},
    KindRow{{"password", "Looks like a password", high}, keyValues, &Scanner::keyValueAt},
    KindRow{{"secret", "Looks like a secret, token or key", high}, keyValues, &Scanner::keyValueAt},
    KindRow{{"aws-secret-access-key", "Looks like an AWS secret access key", high},
            keyValues,
            &Scanner::keyValueAt},
    KindRow{{"azure-storage-key", "Looks like an Azure storage key", high},
            keyValues,
            &Scanner::keyValueAt},
    KindRow{{"auth-header", "Looks like the credential of an authorization header", high},
            keyValues,
            &Scanner::keyValueAt},
    KindRow{{"card-number", "Looks like a card number", high}, {"{0}"}, &Scanner::digitsAt},
    KindRow{{"iban", "Looks like a bank account number (IBAN)", high}, {"{0}"}, &Scanner::digitsAt},
    KindRow{{"national-id", "Looks like a national identity number", possible},
            {"{0}"},
            &Scanner::digitsAt},
    KindRow{{"email", "Looks like an e-mail address", possible}, {"{@}"}, &Scanner::emailAt},
    KindRow{{"phone", "Looks like a telephone number", possible}, {"{0}"}, &Scanner::digitsAt},
};

// The row of kind `id`; a name not in the table does not compile.
consteval KindIndex kind(std::string_view id) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].kind.id == id)
            return static_cast<KindIndex>(i);
    }
    throw "no such kind";
}

constexpr std::array<FindingKind, kinds.size()> publicKinds = [] {
    std::array<FindingKind, kinds.size()> out{};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        out[i] = kinds[i].kind;
    return out;
}();

// Calls the check of row `index` at k: a chain of comparisons with constants, which the
// compiler makes a jump table into the checks' code.
template <std::size_t... I>
void callCheck(Scanner& scanner, std::size_t index, std::size_t k,
               std::index_sequence<I...> /*checks*/) {
    static_cast<void>(((index == I && ((scanner.*kinds[I].check)(k), true)) || ...));
}

std::vector<Candidate> Scanner::run() {
    const FindingAnchors& anchors = detectorAnchors();
    if (n_ > 0 && is(p_[0], digit))
        numberAt(0);
    std::vector<std::uint64_t> words((n_ + 63) / 64);
    anchors.mark(p_, n_, words.data());
    // Pairs wholly inside a digit-group sequence already read are passed over: that sequence
    // is read once, however many groups it has.
    std::size_t resume = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::uint64_t hits = words[w];
        if (resume > w * 64)
            hits &= resume - w * 64 >= 64 ? 0 : ~std::uint64_t{0} << (resume - w * 64);
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t k = w * 64 + static_cast<std::size_t>(__builtin_ctzll(hits));
            if (k < resume)
                continue;
            for (std::uint64_t pairs = anchors.pairsAt(p_[k], p_[k + 1]); pairs != 0;
                 pairs &= pairs - 1) {
                callCheck(*this, anchors.specOf(static_cast<std::size_t>(__builtin_ctzll(pairs))),
                          k, std::make_index_sequence<kinds.size()>());
            }
            if (sequenceEnd_ > k + 2)
                resume = sequenceEnd_ - 1;
        }
    }
    return std::move(found_);
}

void Scanner::awsAccessKeyAt(std::size_t k) {
    if (!startsWith(k, "AKIA") && !startsWith(k, "ASIA"))
        return;
    if (is(before(k), awsChar) || !exactRun(k + 4, 16, awsChar, awsChar))
        return;
    if (!isPlaceholder(view(k + 4, k + 20))) {
        add(kind("aws-access-key-id"), k, k + 20);
        awsSecretAfter(k + 20);
    }
}

// A secret access key stands within three lines after its key ID (a CSV of credentials, the
// prompts of a configuration tool): 40 of A-Z a-z 0-9 / +, mixing cases and digits or signs.
void Scanner::awsSecretAfter(std::size_t keyEnd) {
    constexpr std::size_t reach = 1024;
    int lines = 0;
    for (std::size_t i = keyEnd; i < n_ && i - keyEnd < reach && lines <= 3; ++i) {
        if (p_[i] == '\n') {
            ++lines;
            continue;
        }
        if (!is(p_[i], base64) || is(before(i), base64))
            continue;
        const std::size_t end = runOf(i, base64, 40);
        if (end - i == 40 && !is(at(end), base64) && at(end) != '=') {
            const std::string_view value = view(i, end);
            const bool mixed = std::any_of(value.begin(), value.end(),
                                           [](char c) { return c >= 'a' && c <= 'z'; }) &&
                               std::any_of(value.begin(), value.end(),
                                           [](char c) { return c >= 'A' && c <= 'Z'; }) &&
                               std::any_of(value.begin(), value.end(), [](char c) {
                                   return (c >= '0' && c <= '9') || c == '/' || c == '+';
                               });
            if (mixed && !isPlaceholder(value))
                add(kind("aws-secret-access-key"), i, end);
            return;
        }
        i = end - 1;
    }
}

// The value given to a key that names a password, secret or key: k is the byte before the
// separator, or the first dash of a long option.
void Scanner::keyOrOptionAt(std::size_t k) {
    if (p_[k + 1] == '-') {
        if (at(k + 2) == 'u')
            curlUserAt(k + 4);
        else
            optionAt(k + 1);
        return;
    }
    const std::size_t separator = k + 1;
    const unsigned char sep = p_[separator];
    const unsigned char afterSep = at(separator + 1);
    if (afterSep == sep || (sep == ':' && afterSep == '/') || (sep == '=' && afterSep == '>'))
        return;  // ==, ::, ://, =>
    // The key, back over spaces and a closing quote.
    std::size_t keyEnd = separator;
    while (keyEnd > 0 && separator - keyEnd < 8 &&
           (p_[keyEnd - 1] == ' ' || p_[keyEnd - 1] == '\t'))
        --keyEnd;
    unsigned char quote = 0;
    if (keyEnd > 0 && (p_[keyEnd - 1] == '"' || p_[keyEnd - 1] == '\'')) {
        quote = p_[keyEnd - 1];
        --keyEnd;
    }
    std::size_t keyStart = keyEnd;
    while (keyStart > 0 && keyEnd - keyStart < 64 &&
           (is(p_[keyStart - 1], alnum) || p_[keyStart - 1] == '_' || p_[keyStart - 1] == '-' ||
            p_[keyStart - 1] == '.')) {
        --keyStart;
    }
    if (keyStart == keyEnd || keyEnd - keyStart >= 64)
        return;
    if (quote != 0 && before(keyStart) != quote)
        return;
    const KeyKind key = keyKindOf(view(keyStart, keyEnd));
    if (key == KeyKind::other)
        return;
    // A key of YAML, or of a header, stands first on its line or after an opening bracket or
    // comma; a word before it makes the colon prose's ("Reset password: ...").
    bool prose = false;
    if (sep == ':' && quote == 0) {
        std::size_t b = keyStart;
        while (b > 0 && (p_[b - 1] == ' ' || p_[b - 1] == '\t'))
            --b;
        const unsigned char lead = before(b);
        prose =
            !(b == 0 || lead == '\n' || lead == '\r' || lead == '{' || lead == ',' || lead == '-' ||
              lead == '(' || lead == '[' || lead == '"' || lead == '\'' || lead == ';');
        if (prose)
            return;
    }
    std::size_t i = separator + 1;
    if (sep == ':' && at(i) == '=')
        ++i;  // :=
    while (i < n_ && (p_[i] == ' ' || p_[i] == '\t'))
        ++i;
    if (key == KeyKind::authorization) {
        if (sep == ':')
            authorizationAt(i);
        return;
    }
    // In a URL's query an '&' starts the next parameter; in a file it is part of the value.
    const bool query = before(keyStart) == '?' || before(keyStart) == '&';
    valueAt(i, key, sep == ':' && quote == 0, query);
}

// The text of an XML element named for a password or secret: <password>value</password>, k
// being the last letter of the opening tag's name.
void Scanner::elementAt(std::size_t k) {
    const std::size_t nameEnd = k + 1;
    std::size_t nameStart = nameEnd;
    while (nameStart > 0 && nameEnd - nameStart < 64 &&
           (is(p_[nameStart - 1], alnum) || p_[nameStart - 1] == '_' || p_[nameStart - 1] == '-' ||
            p_[nameStart - 1] == '.')) {
        --nameStart;
    }
    if (before(nameStart) != '<' || nameEnd - nameStart >= 64)
        return;
    const std::string_view name = view(nameStart, nameEnd);
    const KeyKind key = keyKindOf(name);
    if (key == KeyKind::other || key == KeyKind::authorization)
        return;
    const std::size_t start = nameEnd + 1;
    std::size_t end = start;
    while (end < n_ && end - start <= 1024 && p_[end] != '<' && p_[end] != '\n')
        ++end;
    // Only a text that its own closing tag ends: not a container of other elements.
    if (end == start || end - start > 1024 || !startsWith(end, "</") ||
        !startsWith(end + 2, name) || at(end + 2 + name.size()) != '>') {
        return;
    }
    literalAt(start, end, key, true);
}

// The value at i given to a key of kind `key`; `yaml` when it follows an unquoted key and a
// colon, where more words after it make it prose; `ampersandEnds` where an '&' ends it (a URL's
// query, a shell's command line).
void Scanner::valueAt(std::size_t i, KeyKind key, bool yaml, bool ampersandEnds) {
    const unsigned char open = at(i);
    std::size_t start = i;
    std::size_t end = i;
    const bool quoted = open == '"' || open == '\'' || open == '`';
    if (quoted) {
        start = i + 1;
        end = start;
        while (end < n_ && end - start <= 1024 && p_[end] != open && p_[end] != '\n')
            end += p_[end] == '\\' && end + 1 < n_ ? 2 : 1;
        if (at(end) != open)
            return;
    } else {
        while (end < n_ && end - start <= 1024) {
            const unsigned char c = p_[end];
            if (c <= ' ' || c == ';' || (c == '&' && ampersandEnds) || c == '"' || c == '\'' ||
                c == '<' || c == ')' || c == '}' || c == ']' || c == ',' || c == 0x7F)
                break;
            ++end;
        }
        if (yaml) {
            std::size_t after = end;
            while (after < n_ && (p_[after] == ' ' || p_[after] == '\t'))
                ++after;
            if (after > end && is(at(after), alpha))
                return;  // more words: a sentence
        }
    }
    if (end - start <= 1024)
        literalAt(start, end, key, quoted);
}

// The literal value [start, end) given to a key of kind `key`, quotes excluded: flagged unless
// it stands for a value rather than being one.
void Scanner::literalAt(std::size_t start, std::size_t end, KeyKind key, bool quoted) {
    const std::string_view value = view(start, end);
    // A storage key is base64 of its fixed length, whatever it starts with: a leading '/' is
    // no path.
    if (key == KeyKind::azureAccount || key == KeyKind::azureShared) {
        const std::size_t padding = key == KeyKind::azureAccount ? 2 : 1;
        const bool shaped =
            value.size() == (key == KeyKind::azureAccount ? 88U : 44U) &&
            value.substr(value.size() - padding) == std::string_view("==").substr(0, padding) &&
            std::all_of(value.begin(), value.end() - static_cast<std::ptrdiff_t>(padding),
                        [](char c) { return is(static_cast<unsigned char>(c), base64); });
        if (shaped && !isPlaceholder(value))
            add(kind("azure-storage-key"), start, end);
        return;
    }
    if (standsForAValue(value))
        return;
    const bool spaced = value.find(' ') != std::string_view::npos;
    if (!quoted) {
        // An expression rather than a literal: a call, an index, a variable's dotted path.
        if (value.find('(') != std::string_view::npos || value.find('[') != std::string_view::npos)
            return;
        const bool identifierPath =
            is(static_cast<unsigned char>(value.front()), alpha) &&
            value.find('.') != std::string_view::npos &&
            std::all_of(value.begin(), value.end(), [](char c) {
                return is(static_cast<unsigned char>(c), alnum) || c == '_' || c == '.';
            });
        if (identifierPath)
            return;
    }
    const auto allOf = [&value](std::uint16_t cls) {
        return std::all_of(value.begin(), value.end(),
                           [cls](char c) { return is(static_cast<unsigned char>(c), cls); });
    };
    switch (key) {
        case KeyKind::password:
            if (value.size() >= 3 && value.size() <= 256)
                add(kind("password"), start, end);
            return;
        case KeyKind::awsSecret:
            if (value.size() == 40 && allOf(base64)) {
                add(kind("aws-secret-access-key"), start, end);
                return;
            }
            break;
        default:
            break;
    }
    // A secret: 8 to 256 characters without a space, not a plain word or a number alone.
    if (spaced || value.size() < 8 || value.size() > 256 || allOf(digit))
        return;
    const bool plainWord = allOf(lower) || (is(static_cast<unsigned char>(value.front()), upper) &&
                                            std::all_of(value.begin() + 1, value.end(), [](char c) {
                                                return is(static_cast<unsigned char>(c), lower);
                                            }));
    if (!plainWord)
        add(kind("secret"), start, end);
}

// The credential of an Authorization header's value at i: Basic and base64 of user:password,
// or Bearer or Token and 16 characters or more.
void Scanner::authorizationAt(std::size_t i) {
    std::size_t scheme = i;
    while (scheme < n_ && scheme - i < 8 && is(p_[scheme], alpha))
        ++scheme;
    std::string folded;
    for (const char c : view(i, scheme))
        folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (at(scheme) != ' ')
        return;
    const std::size_t start = scheme + 1;
    std::size_t end = start;
    while (
        end < n_ && end - start <= maxToken &&
        (is(p_[end], base64url | base64) || p_[end] == '.' || p_[end] == '=' || p_[end] == '~')) {
        ++end;
    }
    const std::string_view credential = view(start, end);
    if (standsForAValue(credential) || end - start > maxToken)
        return;
    if (folded == "basic") {
        std::string decoded;
        std::string_view body = credential;
        while (body.ends_with('='))
            body.remove_suffix(1);
        if (body.size() >= 4 && allBase64(body) && decodeBase64(body, decoded) &&
            decoded.find(':') != std::string::npos) {
            add(kind("auth-header"), start, end);
        }
    } else if ((folded == "bearer" || folded == "token") && credential.size() >= 16) {
        add(kind("auth-header"), start, end);
    }
}

// The user:password given to curl's -u or --user at i (after spaces), quotes excluded.
void Scanner::curlUserAt(std::size_t i) {
    while (i < n_ && p_[i] == ' ')
        ++i;
    const unsigned char open = at(i);
    const bool quoted = open == '"' || open == '\'';
    const std::size_t start = quoted ? i + 1 : i;
    std::size_t end = start;
    while (end < n_ && end - start <= 256 && p_[end] > ' ' && p_[end] != 0x7F &&
           (!quoted || p_[end] != open) && (quoted || (p_[end] != '"' && p_[end] != '\'')))
        ++end;
    if (end - start > 256 || (quoted && at(end) != open))
        return;
    const std::string_view credential = view(start, end);
    const std::size_t colon = credential.find(':');
    if (colon == 0 || colon == std::string_view::npos ||
        standsForAValue(credential.substr(colon + 1)) ||
        standsForAValue(credential.substr(0, colon))) {
        return;
    }
    add(kind("auth-header"), start, end);
}

// --password value, a long option naming a password and its value after a space (after '='
// the separator's anchor reads it).
void Scanner::optionAt(std::size_t k) {
    if (before(k) == '-' ||
        (k > 0 && !is(before(k), alnum) && before(k) != ' ' && before(k) != '\t' &&
         before(k) != '"' && before(k) != '\'') ||
        (k > 0 && is(before(k), alnum))) {
        return;
    }
    std::size_t end = k + 2;
    while (end < n_ && end - k < 40 && (is(p_[end], alnum) || p_[end] == '-' || p_[end] == '_'))
        ++end;
    if (at(end) != ' ' || end == k + 2)
        return;
    if (view(k + 2, end) == "user") {
        curlUserAt(end);
        return;
    }
    const KeyKind key = keyKindOf(view(k + 2, end));
    if (key != KeyKind::password && key != KeyKind::secret)
        return;
    std::size_t i = end;
    while (i < n_ && p_[i] == ' ')
        ++i;
    if (at(i) == '-')
        return;
    valueAt(i, key, false, true);  // a shell's '&' ends the command
}

void Scanner::googleAt(std::size_t k) {
    if (!startsWith(k, "AIza"))
        return;
    if (is(before(k), base64url) || !exactRun(k + 4, 35, base64url, base64url))
        return;
    if (!isPlaceholder(view(k + 4, k + 39)))
        add(kind("google-api-key"), k, k + 39);
}

void Scanner::githubAt(std::size_t k) {
    const unsigned char third = at(k + 2);
    if (at(k + 1) == 'h' && at(k + 3) == '_' &&
        (third == 'p' || third == 'o' || third == 'u' || third == 's' || third == 'r')) {
        checksummedAt(k, 4, kind("github-token"));
    } else if (startsWith(k, "github_pat_")) {
        if (is(before(k), alnum))
            return;
        const std::size_t first = k + 11;
        if (!exactRun(first, 22, alnum, alnum) || at(first + 22) != '_' ||
            !exactRun(first + 23, 59, alnum, alnum) || at(first + 82) == '_') {
            return;
        }
        if (!isPlaceholder(view(first + 23, first + 82)))
            add(kind("github-token"), k, first + 82);
    }
}

void Scanner::gitlabAt(std::size_t k) {
    if (!startsWith(k, "glpat-") && !startsWith(k, "gldt-") && !startsWith(k, "glrt-"))
        return;
    if (is(before(k), base64url))
        return;
    const std::size_t body = k + (at(k + 2) == 'p' ? 6 : 5);
    const std::size_t end = runOf(body, base64url, maxToken);
    if (end - body > maxToken)
        return;
    if (end - body >= 20 && !isPlaceholder(view(body, end)))
        add(kind("gitlab-token"), k, end);
}

void Scanner::checksummedAt(std::size_t k, std::size_t prefix, KindIndex found) {
    if (is(before(k), alnum))
        return;
    const std::size_t body = k + prefix;
    if (!exactRun(body, 36, alnum, alnum))
        return;
    if (checksums::isBase62Of(view(body + 30, body + 36),
                              checksums::crc32(view(body, body + 30)))) {
        add(found, k, body + 36);
    }
}

void Scanner::npmAt(std::size_t k) {
    if (startsWith(k, "npm_"))
        checksummedAt(k, 4, kind("npm-token"));
}

void Scanner::slackAt(std::size_t k) {
    if (is(before(k), slackChar))
        return;
    if (startsWith(k, "xapp-")) {
        slackAppAt(k);
        return;
    }
    const unsigned char kindLetter = at(k + 3);
    if (!startsWith(k, "xox") || at(k + 4) != '-' ||
        (kindLetter != 'b' && kindLetter != 'p' && kindLetter != 'a' && kindLetter != 'r' &&
         kindLetter != 's')) {
        return;
    }
    // Groups of digits, then an alphanumeric tail, joined by '-'.
    const std::size_t end = runOf(k + 5, slackChar, maxToken);
    if (end - (k + 5) > maxToken)
        return;
    std::size_t groupStart = k + 5;
    int digitGroups = 0;
    for (std::size_t i = groupStart; i <= end; ++i) {
        if (i < end && p_[i] != '-')
            continue;
        const std::string_view group = view(groupStart, i);
        if (group.empty())
            return;
        if (i == end) {
            if (digitGroups == 0 || group.size() < 16 || isPlaceholder(group))
                return;
            add(kind("slack-token"), k, end);
            return;
        }
        if (!std::all_of(group.begin(), group.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return;
        }
        ++digitGroups;
        groupStart = i + 1;
    }
}

// xapp-<digit>-<id>-<digits>-<64 hex>
void Scanner::slackAppAt(std::size_t k) {
    std::size_t i = runOf(k + 5, digit);
    if (i == k + 5 || at(i) != '-')
        return;
    const std::size_t id = i + 1;
    i = runOf(id, upper | digit);
    if (i == id || at(i) != '-')
        return;
    const std::size_t digits = i + 1;
    i = runOf(digits, digit);
    if (i == digits || at(i) != '-')
        return;
    const std::size_t hex = i + 1;
    i = hex;
    while (i < n_ && i - hex <= 64 &&
           (is(p_[i], digit) || (p_[i] >= 'a' && p_[i] <= 'f') || (p_[i] >= 'A' && p_[i] <= 'F'))) {
        ++i;
    }
    if (i - hex == 64 && !is(at(i), slackChar) && !isPlaceholder(view(hex, i))) {
        add(kind("slack-token"), k, i);
    }
}

void Scanner::slackWebhookAt(std::size_t scheme, std::size_t path) {
    // services/T<team>/B<channel>/<secret>; workflows/T<team>/A<app>/<digits>/<secret>.
    const bool services = startsWith(path, "services/");
    if (!services && !startsWith(path, "workflows/"))
        return;
    std::array<std::size_t, 5> starts{};
    std::size_t segments = 0;
    std::size_t i = path + (services ? 9 : 10);
    for (;;) {
        const std::size_t end = runOf(i, alnum, 128);
        if (end == i || end - i > 128 || segments == starts.size())
            return;
        starts[segments++] = i;
        i = end;
        if (at(i) != '/' || !is(at(i + 1), alnum))
            break;
        ++i;
    }
    // The ids of the team and of the channel or app, capitals and digits.
    const auto isId = [this](std::size_t start, unsigned char first) {
        const std::size_t end = runOf(start, upper | digit);
        return p_[start] == first && end - start >= 8 && at(end) == '/';
    };
    const std::string_view secret = view(starts[segments - 1], i);
    if (segments != (services ? 3U : 4U) || !isId(starts[0], 'T') ||
        !isId(starts[1], services ? 'B' : 'A') || secret.size() < 20 || is(at(i), base64url) ||
        isPlaceholder(secret) || isPlaceholder(view(path, starts[2]))) {
        return;
    }
    add(kind("slack-webhook"), scheme, i);
}

// The keys of the prefixes sk and rk: Stripe's, OpenAI's and Anthropic's.
void Scanner::secretKeyAt(std::size_t k) {
    if (startsWith(k, "sk_live_") || startsWith(k, "rk_live_")) {
        stripeAt(k);
    } else if (startsWith(k, "sk-ant-")) {
        anthropicAt(k);
    } else if (startsWith(k, "sk-")) {
        openaiAt(k);
    }
}

void Scanner::stripeAt(std::size_t k) {
    if (is(before(k), alnum))
        return;
    const std::size_t end = runOf(k + 8, alnum, maxToken);
    if (end - (k + 8) > maxToken)
        return;
    if (end - (k + 8) >= 24 && !isPlaceholder(view(k + 8, end)))
        add(kind("stripe-key"), k, end);
}

void Scanner::openaiAt(std::size_t k) {
    if (is(before(k), base64url))
        return;
    const std::size_t end = runOf(k + 3, base64url, maxToken);
    if (end - (k + 3) > maxToken)
        return;
    const std::string_view body = view(k + 3, end);
    if (body.size() >= 32 && body.find("T3BlbkFJ") != std::string_view::npos)
        add(kind("openai-key"), k, end);
}

void Scanner::anthropicAt(std::size_t k) {
    if (is(before(k), base64url))
        return;
    std::size_t body = 0;
    if (startsWith(k + 7, "api03-")) {
        body = k + 13;
    } else if (startsWith(k + 7, "admin01-")) {
        body = k + 15;
    } else {
        return;
    }
    if (exactRun(body, 95, base64url, base64url) && p_[body + 93] == 'A' && p_[body + 94] == 'A' &&
        !isPlaceholder(view(body, body + 93))) {
        add(kind("anthropic-key"), k, body + 95);
    }
}

void Scanner::huggingFaceAt(std::size_t k) {
    if (!startsWith(k, "hf_"))
        return;
    if (is(before(k), alnum) || !exactRun(k + 3, 34, alpha, alpha))
        return;
    if (!isPlaceholder(view(k + 3, k + 37)))
        add(kind("huggingface-token"), k, k + 37);
}

void Scanner::pypiAt(std::size_t k) {
    if (!startsWith(k, "pypi-AgE"))
        return;
    if (is(before(k), base64url))
        return;
    const std::size_t end = runOf(k + 5, base64url, maxToken);
    if (end - (k + 5) > maxToken)
        return;
    if (end - (k + 5) >= 50)
        add(kind("pypi-token"), k, end);
}

void Scanner::sendgridAt(std::size_t k) {
    if (!startsWith(k, "SG."))
        return;
    if (is(before(k), base64url) || before(k) == '.')
        return;
    if (!exactRun(k + 3, 22, base64url, base64url) || at(k + 25) != '.' ||
        !exactRun(k + 26, 43, base64url, base64url)) {
        return;
    }
    if (!isPlaceholder(view(k + 26, k + 69)))
        add(kind("sendgrid-key"), k, k + 69);
}

void Scanner::jwtAt(std::size_t k) {
    if (at(k + 2) != 'J')
        return;
    if (is(before(k), base64url) || before(k) == '.')
        return;
    const std::size_t headerEnd = runOf(k, base64url, maxJwtPart);
    if (at(headerEnd) != '.')
        return;
    const std::size_t payloadEnd = runOf(headerEnd + 1, base64url, maxJwtPart);
    if (payloadEnd == headerEnd + 1 || at(payloadEnd) != '.')
        return;
    const std::size_t end = runOf(payloadEnd + 1, base64url, maxJwtPart);
    if (end - (payloadEnd + 1) > maxJwtPart)
        return;
    // A fourth part makes it something else; a full stop after it ends a sentence.
    if (at(end) == '.' && is(at(end + 1), base64url))
        return;
    std::string decoded;
    if (!decodeBase64url(view(k, headerEnd), decoded) || !JsonObjectCheck(decoded).run()) {
        return;
    }
    if (!decodeBase64url(view(headerEnd + 1, payloadEnd), decoded) ||
        !JsonObjectCheck(decoded).run()) {
        return;
    }
    add(kind("jwt"), k, end);
}

void Scanner::pemAt(std::size_t start) {
    const std::size_t k = start + 4;
    bool isPrivate = false;
    const std::size_t headerEnd = pemLabelEnd(k + 7, isPrivate);
    if (headerEnd == none || !isPrivate)
        return;

    // Lines of base64, after optional "Name: value" header lines, up to the END line; lines
    // break on a newline or, in a JSON string, on an escaped one.
    constexpr std::size_t minimumBody = 24;
    std::size_t body = 0;
    std::size_t bodyEnd = headerEnd;
    std::size_t lineBase64 = 0;
    std::size_t lineEnd = headerEnd;
    bool lineHeader = false;
    bool lineOther = false;
    bool valid = true;
    const auto commitLine = [&] {
        if (lineOther && !lineHeader) {
            valid = false;
        } else if (lineHeader) {
            valid = body == 0;
        } else if (lineBase64 > 0) {
            body += lineBase64;
            bodyEnd = lineEnd;
        }
        lineBase64 = 0;
        lineHeader = lineOther = false;
    };
    std::size_t i = headerEnd;
    while (i < n_ && valid) {
        const unsigned char c = p_[i];
        if (is(c, base64) || c == '=') {
            ++lineBase64;
            lineEnd = ++i;
        } else if (c == '\n') {
            commitLine();
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '\\' && (at(i + 1) == 'n' || at(i + 1) == 'r')) {
            if (at(i + 1) == 'n')
                commitLine();
            i += 2;
        } else if (c == '\\' && at(i + 1) == '/') {
            ++lineBase64;
            lineEnd = i += 2;
        } else if (c == '-' && startsWith(i, "-----")) {
            commitLine();
            if (!valid || !startsWith(i, "-----END "))
                break;
            bool endIsPrivate = false;
            const std::size_t end = pemLabelEnd(i + 9, endIsPrivate);
            if (end != none && endIsPrivate && body >= minimumBody)
                add(kind("private-key"), start, end);
            return;
        } else if (c == ':') {
            lineHeader = true;
            ++i;
        } else if (c == '-' || c == ',' || c == '.') {
            lineOther = true;
            ++i;
        } else if (c == '"' || c == '\'' || c == '`' || c == '<') {
            break;  // the end of a quoted string: its last line counts
        } else {
            lineOther = true;
            lineHeader = false;
            commitLine();
            break;
        }
    }
    if (valid)
        commitLine();
    if (body >= minimumBody)
        add(kind("private-key"), start, bodyEnd);
}

void Scanner::puttyAt(std::size_t start) {
    const unsigned char version = at(start + 20);
    if ((version != '2' && version != '3') || at(start + 21) != ':')
        return;
    // The end of the line from i without its trailing spaces, and where the next line starts.
    std::size_t next = start;
    const auto lineFrom = [this, &next](std::size_t i) {
        std::size_t end = i;
        while (end < n_ && p_[end] != '\n' && end - i <= maxToken)
            ++end;
        next = end < n_ && p_[end] == '\n' ? end + 1 : none;
        while (end > i && (p_[end - 1] == '\r' || p_[end - 1] == ' ' || p_[end - 1] == '\t'))
            --end;
        return end;
    };
    // A line's text after its indentation, as in a YAML block.
    const auto indented = [this](std::size_t i) {
        while (i < n_ && (p_[i] == ' ' || p_[i] == '\t'))
            ++i;
        return i;
    };
    // The count of "Name: count" lines, at most 64 lines of a key's base64.
    const auto countOf = [this](std::size_t i, std::size_t end) -> std::size_t {
        const std::size_t digits = runOf(i, digit, 3);
        if (digits == i || digits != end)
            return 0;
        std::size_t count = 0;
        for (std::size_t j = i; j < digits; ++j)
            count = count * 10 + static_cast<std::size_t>(p_[j] - '0');
        return count <= 64 ? count : 0;
    };
    const auto isBase64Line = [this](std::size_t i, std::size_t end) {
        return end > i && std::all_of(p_ + i, p_ + end,
                                      [](unsigned char c) { return is(c, base64) || c == '='; });
    };
    lineFrom(start);
    // Header lines, the public lines they count, then the private lines.
    for (std::size_t lines = 0; next != none && lines < 32; ++lines) {
        const std::size_t i = indented(next);
        const std::size_t end = lineFrom(i);
        if (startsWith(i, "Public-Lines: ")) {
            for (std::size_t skip = countOf(i + 14, end); skip > 0 && next != none; --skip) {
                const std::size_t line = indented(next);
                if (!isBase64Line(line, lineFrom(line)))
                    return;
            }
            continue;
        }
        if (!startsWith(i, "Private-Lines: ")) {
            // Encryption:, Comment:, Key-Derivation: and the like.
            const std::size_t name = runOf(i, alnum | base64url);
            if (name == i || at(name) != ':')
                return;
            continue;
        }
        const std::size_t count = countOf(i + 15, end);
        std::size_t bodyEnd = none;
        std::size_t read = 0;
        for (; read < count && next != none; ++read) {
            const std::size_t from = indented(next);
            const std::size_t to = lineFrom(from);
            if (!isBase64Line(from, to) || isPlaceholder(view(from, to)))
                break;
            bodyEnd = to;
        }
        if (bodyEnd == none)
            return;
        // A file cut off within its private lines is flagged as far as they go.
        if (read == count && next != none) {
            const std::size_t mac = indented(next);
            const std::size_t macEnd = lineFrom(mac);
            if (startsWith(mac, "Private-MAC: ") && macEnd > mac + 13)
                bodyEnd = macEnd;
        }
        add(kind("private-key"), start, bodyEnd);
        return;
    }
}

void Scanner::urlAt(std::size_t colon) {
    if (at(colon + 2) != '/')
        return;
    std::size_t scheme = colon;
    while (scheme > 0 && colon - scheme < 32 && is(p_[scheme - 1], schemeChar))
        --scheme;
    if (scheme == colon || !is(p_[scheme], alpha))
        return;
    const std::size_t authority = colon + 3;
    if (startsWith(authority, "hooks.slack.com/") &&
        (startsWith(scheme, "https:") || startsWith(scheme, "http:")))
        slackWebhookAt(scheme, authority + 16);
    std::size_t lastAt = none;
    std::size_t i = authority;
    for (; i < n_; ++i) {
        const unsigned char c = p_[i];
        if (c <= ' ' || c == 0x7F || c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' ||
            c == '<' || c == '>' || c == '`' || c == '\\') {
            break;
        }
        if (c == '@')
            lastAt = i;
    }
    if (lastAt == none)
        return;
    userinfoStart_ = authority;
    userinfoEnd_ = lastAt;
    const std::string_view userinfo = view(authority, lastAt);
    const std::size_t split = userinfo.find(':');
    if (split == std::string_view::npos || split + 1 == userinfo.size())
        return;
    if (!is(at(lastAt + 1), alnum) && at(lastAt + 1) != '[')
        return;
    const std::string_view password = userinfo.substr(split + 1);
    // ":pserver:user@host" after cvs:// names an access method, not a password.
    if (split == 0 && password.find(':') != std::string_view::npos)
        return;
    // A token given as the user, with the fixed password GitHub asks for beside it, is the
    // credential; users such as x-access-token and oauth2 are fixed in turn and keep theirs.
    constexpr std::string_view oauthBasic = "x-oauth-basic";
    if (std::equal(
            password.begin(), password.end(), oauthBasic.begin(), oauthBasic.end(),
            [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower; })) {
        const std::string_view user = userinfo.substr(0, split);
        if (!user.empty() && !isTemplate(user) && !standsForAValue(user))
            add(kind("url-password"), authority, authority + split);
        return;
    }
    if (isTemplate(password) || standsForAValue(password))
        return;
    add(kind("url-password"), authority + split + 1, lastAt);
}

void Scanner::addressAt(std::size_t sign) {
    if (const std::optional<TextSpan> address = emailAddressAround(text(), sign))
        add(kind("email"), address->start, address->end);
}

void Scanner::digitsAt(std::size_t k) {
    numberAt(k + 1);
}

// Where a digit follows a byte that is not one: card numbers, IBANs and telephone numbers.
void Scanner::numberAt(std::size_t d) {
    const unsigned char prev = before(d);
    if (is(prev, alpha)) {
        // Letters then digits: a codice fiscale's two after six capitals, a NINO's six, a NIE's
        // seven after X, Y or Z.
        if (is(prev, upper)) {
            const std::size_t run = digitRunEnd(d, 8) - d;
            const bool fiscalCode = run == 2 && d >= 6 && is(p_[d - 2], upper) &&
                                    is(p_[d - 3], upper) && is(p_[d - 6], upper);
            if (fiscalCode || run == 6 || (run == 7 && (prev == 'X' || prev == 'Y' || prev == 'Z')))
                identityNumberAt(d);
        }
        if (d >= 2 && is(prev, upper) && is(p_[d - 2], upper) && !is(before(d - 2), alnum)) {
            ibanAt(d - 2);
        }
        return;
    }
    if (prev == '+') {
        if (!is(before(d - 1), alnum) && before(d - 1) != '+')
            internationalPhoneAt(d - 1, d);
        return;
    }
    if (prev == '(') {
        if (!is(before(d - 1), alnum))
            parenthesisedPhoneAt(d - 1);
        return;
    }
    // A later group of a sequence already read as a whole.
    if (d < sequenceEnd_)
        return;
    const unsigned char beforePrev = d > 0 ? before(d - 1) : 0;
    // X-1234567-L
    if (prev == '-' && (beforePrev == 'X' || beforePrev == 'Y' || beforePrev == 'Z'))
        identityNumberAt(d);
    // Not inside a compound token: a version, a date, a UUID, a path, a decimal fraction, a
    // time or a hash after its algorithm (sha256:…). A word and a colon (NOTE:, cell:) only
    // label what follows.
    if (((prev == '-' || prev == '.' || prev == '_' || prev == '/' || prev == '\\') &&
         is(beforePrev, alnum)) ||
        (prev == ':' && is(beforePrev, digit))) {
        return;
    }
    // Most digit runs stand alone (a count, a year, a column of a table) and are done here.
    const std::size_t end = digitRunEnd(d, 19);
    const unsigned char next = at(end);
    const unsigned char joint = separatorAt(end);
    const bool grouped = joint != 0 && is(at(end + separatorLength(joint)), digit);
    // Identity numbers start with a run of their own lengths: grouped (1 85 05 78 006 084
    // 36, 123-45-6789, 2341 2341 2346, AB 12 34 56 C) or not (269054958815780, 12345678Z).
    switch (end - d) {
        case 2:
            if (grouped && (is(beforePrev, upper) || (d >= 2 && is(before(d - 2), upper)) ||
                            (d >= 3 && is(before(d - 3), upper)))) {
                identityNumberAt(d);
            }
            break;
        case 1:
        case 3:
        case 4:
            if (grouped)
                identityNumberAt(d);
            break;
        case 6:
            // 185052A00608435: Corsica's department in a NIR.
            if (next == 'A' || next == 'B')
                identityNumberAt(d);
            break;
        case 8:
            // 12345678Z, 12345678-Z
            if (is(next, upper) || (next == '-' && is(at(end + 1), upper)))
                identityNumberAt(d);
            break;
        case 9:
        case 11:
        case 12:
            // Unformatted, a BSN, German tax ID, CPF or Aadhaar only after its word.
            if (!is(next, alnum) && lettersBefore(d))
                namedIdentityNumberAt(d, end);
            break;
        case 15:
            if (!is(next, alnum) && national_ids::frenchNir(view(d, end)))
                found_.push_back({kind("national-id"), d, end,
                                  national_ids::schemeText(national_ids::Scheme::frNir).id});
            break;
        default:
            break;
    }
    // 00 dialled for '+': 0049 30 12345678, 00 44 20 7946 0958, 001 415-555-0160.
    if (p_[d] == '0' && at(d + 1) == '0' && end - d >= 2 && end - d <= 5) {
        std::size_t from = d + 2;
        if (end - d == 2) {
            const unsigned char afterPrefix = separatorAt(end);
            from =
                afterPrefix != 0 && afterPrefix != '/' ? end + separatorLength(afterPrefix) : end;
        }
        if (is(at(from), digit)) {
            internationalPhoneAt(d, from);
            return;
        }
    }
    if (grouped) {
        sequenceAt(d);
    } else {
        // One branch, rarely taken, for whether a lone run can be a card number at all.
        const std::size_t length = end - d;
        const auto lead = static_cast<std::size_t>(p_[d] - '0') * 10 +
                          static_cast<std::size_t>(length > 1 ? p_[d + 1] - '0' : 0);
        const bool cardShaped = (length - 13 <= 6) & ((cardLengths[lead] >> length) & 1U) &
                                !is(next, alnum) & !(next == '.' && is(at(end + 1), digit));
        if (cardShaped && isCardNumber(view(d, end)))
            add(kind("card-number"), d, end);
    }
}

void Scanner::identityNumberAt(std::size_t d) {
    if (const std::optional<national_ids::IdMatch> id = national_ids::numberAt(text(), d)) {
        found_.push_back(
            {kind("national-id"), id->start, id->end, national_ids::schemeText(id->scheme).id});
    }
}

void Scanner::namedIdentityNumberAt(std::size_t d, std::size_t end) {
    if (const std::optional<national_ids::IdMatch> id =
            national_ids::namedNumberAt(text(), d, end)) {
        found_.push_back(
            {kind("national-id"), id->start, id->end, national_ids::schemeText(id->scheme).id});
    }
}

void Scanner::extensionPhoneAt(std::size_t d, std::size_t end, unsigned char separator) {
    const std::size_t extension = end + 1;
    const std::size_t extensionEnd = runOf(extension, digit, 6);
    if (extensionEnd - extension > 5 || is(at(extensionEnd), alnum) ||
        (separatorAt(extensionEnd) != 0 &&
         is(at(extensionEnd + separatorLength(separatorAt(extensionEnd))), digit))) {
        return;
    }
    sequenceEnd_ = extensionEnd;
    Groups g;
    const std::size_t width = separatorLength(separator);
    for (std::size_t i = d; i < end; i += width) {
        if (g.count == g.start.size())
            return;
        const std::size_t groupEnd = runOf(i, digit);
        g.start[g.count] = i;
        g.length[g.count] = groupEnd - i;
        g.digits += groupEnd - i;
        ++g.count;
        i = groupEnd;
    }
    // Dialled with a trunk 0, an area code of two to five digits, then groups of two to
    // eight: 9 to 14 digits with the extension.
    bool trunk = p_[d] == '0' && p_[d + 1] != '0' && g.length[0] >= 2 && g.length[0] <= 5;
    for (std::size_t group = 1; group < g.count; ++group)
        trunk = trunk && g.length[group] >= 2 && g.length[group] <= 8;
    const std::size_t digits = g.digits + (extensionEnd - extension);
    if (trunk && g.count >= 2 && digits >= 9 && digits <= 14)
        add(kind("phone"), d, extensionEnd);
}

// Digit groups from `d` joined by one separator, read once to their end. A card number or a
// telephone number is the whole sequence, or a tail of it after a group of another length
// (order 12 3582 9610 0515 2064); never a piece carved out of a longer sequence, which is
// another number or the tail of an IBAN.
void Scanner::sequenceAt(std::size_t d) {
    const unsigned char separator = separatorAt(digitRunEnd(d, 19));
    const std::size_t width = separatorLength(separator);
    const std::size_t end = groupsEnd(d, separator);
    sequenceEnd_ = end;
    const unsigned char next = at(end);
    const unsigned char joint = separatorAt(end);
    if (is(next, alnum) || (joint != 0 && is(at(end + separatorLength(joint)), digit))) {
        // The number goes on; spaced groups may end in an extension (030 123456-78).
        if (joint == '-' && isSpace(separator))
            extensionPhoneAt(d, end, separator);
        return;
    }
    // Grouped as a French NIR (1 85 05 78 006 084 36), it is one or a mistyped one: no
    // telephone number in its tail.
    if (isSpace(separator) && !is(at(d + 1), digit) && nirShaped(d, end, width))
        return;
    // The tail, read back from the end: each group, with the length of the one before it.
    std::size_t digits = 0;
    std::size_t groupEnd = end;
    std::array<std::size_t, 8> starts{};
    std::array<std::size_t, 8> lengths{};
    for (std::size_t count = 0; count < 8; ++count) {
        std::size_t groupStart = groupEnd;
        while (groupStart > d && is(p_[groupStart - 1], digit) && groupEnd - groupStart <= 19)
            --groupStart;
        digits += groupEnd - groupStart;
        if (digits > 19)
            return;
        starts[7 - count] = groupStart;
        lengths[7 - count] = groupEnd - groupStart;
        std::size_t precedingLength = 0;
        if (groupStart == d) {
            precedingLength = continuesGroups(d, separator) ? 4 : 0;
        } else {
            const std::size_t precedingEnd = groupStart - width;
            precedingLength = precedingEnd - runBackOf(precedingEnd, d, 5);
        }
        if (precedingLength != 4) {
            Groups g;
            for (std::size_t k = 7 - count; k < 8; ++k) {
                g.start[g.count] = starts[k];
                g.length[g.count] = lengths[k];
                ++g.count;
            }
            g.digits = digits;
            // Cards are grouped by spaces or hyphens; a dot or slash makes a fraction or
            // path.
            if (isSpace(separator) || separator == '-')
                cardAt(groupStart, g);
            nationalPhoneAt(groupStart, g);
        }
        if (groupStart == d)
            return;
        groupEnd = groupStart - width;
    }
}

// A card number grouped as cards print them: in fours with a shorter last group, 4-6-5 or
// 4-6-4, or one run.
void Scanner::cardAt(std::size_t d, const Groups& g) {
    if (g.count > 1 && !isSpace(p_[g.start[1] - 1]) && p_[g.start[1] - 1] != '-')
        return;
    if (g.digits < 13 || g.digits > 19)
        return;
    bool printed = g.count == 1;
    if (g.count == 3) {
        printed = g.length[0] == 4 && g.length[1] == 6 && g.length[2] >= 4 && g.length[2] <= 5;
    } else if (g.count >= 4) {
        printed = g.length[g.count - 1] <= 4;
        for (std::size_t group = 0; group + 1 < g.count; ++group)
            printed = printed && g.length[group] == 4;
    }
    if (!printed)
        return;
    std::array<char, 20> digits{};
    std::size_t filled = 0;
    for (std::size_t group = 0; group < g.count; ++group) {
        for (std::size_t i = 0; i < g.length[group]; ++i)
            digits[filled++] = static_cast<char>(p_[g.start[group] + i]);
    }
    if (isCardNumber(std::string_view(digits.data(), filled)))
        add(kind("card-number"), d, g.end(g.count - 1));
}

void Scanner::ibanAt(std::size_t start) {
    const auto country = static_cast<std::size_t>(p_[start] - 'A') * 26 +
                         static_cast<std::size_t>(p_[start + 1] - 'A');
    const std::size_t length = ibanLengths[country];
    if (length == 0 || !is(at(start + 3), digit))
        return;
    std::array<char, 40> chars{};
    std::size_t count = 0;
    std::size_t i = start;
    unsigned char space = 0;  // in fours, one space of one kind between
    while (count < length) {
        if (count % 4 == 0 && count > 0) {
            if (count == 4 && isSpace(separatorAt(i)))
                space = separatorAt(i);
            if (space != 0) {
                if (separatorAt(i) != space)
                    return;
                i += separatorLength(space);
            }
        }
        const unsigned char c = at(i);
        if (!is(c, upper | digit))
            return;
        chars[count++] = static_cast<char>(c);
        ++i;
    }
    if (is(at(i), alnum))
        return;
    if (checksums::ibanValid(std::string_view(chars.data(), count)))
        add(kind("iban"), start, i);
}

// +<country code> and 8 to 15 digits in groups, a trunk "(0)" or an area code in brackets.
void Scanner::internationalPhoneAt(std::size_t plus, std::size_t from) {
    std::array<char, 16> digits{};
    std::size_t count = 0;
    std::size_t i = from;
    const bool zeros = p_[plus] == '0';
    bool fours = true;  // every group but the last of four digits
    std::size_t end = i;
    std::size_t firstGroup = 0;
    std::size_t groups = 0;
    std::size_t lastGroup = 0;
    unsigned char firstJoint = 0;
    unsigned char space = 0;
    bool mixed = false;
    for (;;) {
        const unsigned char c = at(i);
        const unsigned char joint = is(c, digit) ? 0 : separatorAt(i);
        if (is(c, digit)) {
            const std::size_t runEnd = runOf(i, digit, 15);
            if (count + (runEnd - i) > 15)
                return;
            if (firstGroup == 0)
                firstGroup = runEnd - i;
            fours = fours && (groups == 0 || lastGroup == 4);
            // The first group of 0049 counts its 00.
            lastGroup = runEnd - i + (groups == 0 && from == plus + 2 ? 2 : 0);
            ++groups;
            for (; i < runEnd; ++i)
                digits[count++] = static_cast<char>(p_[i]);
            end = i;
        } else if (joint != 0 && joint != '/' && end == i &&
                   (is(at(i + separatorLength(joint)), digit) ||
                    (at(i + separatorLength(joint)) == '(' &&
                     is(at(i + separatorLength(joint) + 1), digit)))) {
            if (firstJoint == 0)
                firstJoint = joint;
            if (isSpace(joint)) {
                mixed = mixed || (space != 0 && joint != space);
                space = joint;
            }
            i += separatorLength(joint);
        } else if (c == '(' && is(at(i + 1), digit)) {
            const std::size_t close = runOf(i + 1, digit, 4);
            if (at(close) != ')' || close - (i + 1) > 4)
                return;
            const bool trunk = close - (i + 1) == 1 && p_[i + 1] == '0';
            for (std::size_t j = i + 1; j < close && !trunk; ++j) {
                if (count == 15)
                    return;
                digits[count++] = static_cast<char>(p_[j]);
            }
            i = close + 1;
            end = i;
            if (const unsigned char after = separatorAt(i); after == '-' || isSpace(after)) {
                if (!is(at(i + separatorLength(after)), digit))
                    break;
                if (isSpace(after)) {
                    mixed = mixed || (space != 0 && after != space);
                    space = after;
                }
                i += separatorLength(after);
            }
        } else {
            break;
        }
    }
    // Its groups are part of this number, whatever it turns out to be, and no number of
    // their own.
    sequenceEnd_ = end;
    if (count < 8 || mixed || is(at(end), alnum) || (at(end) == '.' && is(at(end + 1), digit))) {
        return;
    }
    // ISO 6709 coordinates, as in the time zone tables: +DDMM-DDDMM or +DDMMSS-DDDMMSS.
    if (groups == 2 && firstJoint == '-' && (firstGroup == 4 || firstGroup == 6) &&
        lastGroup == firstGroup + 1) {
        return;
    }
    // 0094 6619 0983 1378 is a card's grouping; 004930123456 one run of a number.
    if (zeros && (groups < 2 || (fours && from == plus + 2 && groups >= 4)))
        return;
    const std::string_view number(digits.data(), count);
    bool known = false;
    for (std::size_t size = 1; size <= 3 && size <= firstGroup && !known; ++size) {
        known = isCountryCode(number.substr(0, size));
    }
    if (known)
        add(kind("phone"), plus, end);
}

// A national number: (NXX) NXX-XXXX, NXX-NXX-XXXX and the like, or a number dialled with
// a leading trunk 0 in two to five groups (020 7946 0958, 06 12 34 56 78).
void Scanner::nationalPhoneAt(std::size_t d, const Groups& g) {
    if (g.more || g.count < 2)
        return;
    if (g.digits > 12) {
        if (internationalPrefix(g))
            add(kind("phone"), d, g.end(g.count - 1));
        return;
    }
    const auto firstDigit = [this, &g](std::size_t group) { return p_[g.start[group]]; };
    const unsigned char separator = p_[g.start[1] - 1];
    const auto separatorsMatch = [this, &g, separator] {
        for (std::size_t group = 2; group < g.count; ++group) {
            if (p_[g.start[group] - 1] != separator)
                return false;
        }
        return true;
    };
    const bool nanp = g.count == 3 && g.length[0] == 3 && g.length[1] == 3 && g.length[2] == 4 &&
                      firstDigit(0) >= '2' && firstDigit(1) >= '2' && separator != '/' &&
                      separatorsMatch();
    const bool nanpWithOne = g.count == 4 && g.length[0] == 1 && firstDigit(0) == '1' &&
                             g.length[1] == 3 && g.length[2] == 3 && g.length[3] == 4 &&
                             firstDigit(1) >= '2' && firstDigit(2) >= '2' && separator != '/' &&
                             separatorsMatch();
    const bool indianMobile =
        g.count == 2 && g.length[1] == 5 && isSpace(separator) &&
        ((g.length[0] == 5 && firstDigit(0) >= '6') ||
         (g.length[0] == 6 && firstDigit(0) == '0' && p_[g.start[0] + 1] >= '6'));
    const bool australianLocalRate =
        g.count == 3 && g.length[0] == 4 && g.length[1] == 3 && g.length[2] == 3 &&
        isSpace(separator) && separatorsMatch() &&
        (view(g.start[0], g.end(0)) == "1300" || view(g.start[0], g.end(0)) == "1800");
    if (nanp || nanpWithOne || indianMobile || australianLocalRate || trunkNumber(g) ||
        internationalPrefix(g)) {
        add(kind("phone"), d, g.end(g.count - 1));
    }
}

// (NXX) NXX-XXXX or a trunk area code in brackets: (020) 7946 0958.
void Scanner::parenthesisedPhoneAt(std::size_t open) {
    const std::size_t area = open + 1;
    const std::size_t close = runOf(area, digit, 5);
    if (at(close) != ')')
        return;
    std::size_t rest = close + 1;
    if (isSpace(separatorAt(rest)))
        rest += separatorLength(separatorAt(rest));
    if (!is(at(rest), digit))
        return;
    const Groups g = groupsFrom(rest, false, 10);
    if (g.more)
        return;
    const std::size_t areaLength = close - area;
    const bool nanp = areaLength == 3 && p_[area] >= '2' && g.count == 2 && g.length[0] == 3 &&
                      g.length[1] == 4 && p_[rest] >= '2';
    const bool brazil = areaLength == 2 && p_[area] != '0' && p_[area + 1] != '0' && g.count == 2 &&
                        g.length[1] == 4 &&
                        ((g.length[0] == 5 && p_[rest] == '9') ||
                         (g.length[0] == 4 && p_[rest] >= '2' && p_[rest] <= '5'));
    bool trunk = false;
    if (p_[area] == '0' && areaLength >= 2 && areaLength <= 5 && p_[area + 1] != '0') {
        std::size_t digits = areaLength;
        trunk = true;
        for (std::size_t group = 0; group < g.count; ++group) {
            trunk = trunk && g.length[group] >= 2 && g.length[group] <= 8;
            digits += g.length[group];
        }
        trunk = trunk && digits >= 9 && digits <= 12;
    }
    if (nanp || brazil || trunk)
        add(kind("phone"), open, g.end(g.count - 1));
}

Confidence confidenceOf(KindIndex found) {
    return kinds[found].kind.confidence;
}

// Which of overlapping candidates is kept: high confidence first, then the longer, then the
// earlier.
bool keptBefore(const Candidate& a, const Candidate& b) {
    const bool aHigh = confidenceOf(a.kind) == Confidence::high;
    const bool bHigh = confidenceOf(b.kind) == Confidence::high;
    if (aHigh != bHigh)
        return aHigh;
    if (a.end - a.start != b.end - b.start)
        return a.end - a.start > b.end - b.start;
    if (a.start != b.start)
        return a.start < b.start;
    return a.kind < b.kind;
}

// The candidates of one run of overlapping ones, kept by keptBefore each where it overlaps none
// kept before it, appended to `findings` in order.
void resolveOverlaps(std::span<Candidate> run, std::vector<Finding>& findings) {
    std::sort(run.begin(), run.end(), keptBefore);
    const std::size_t first = findings.size();
    // A long run (a key's body holding tokens of its alphabet, say) looks its kept spans up in
    // order rather than one by one.
    constexpr std::size_t shortRun = 32;
    std::set<std::pair<std::size_t, std::size_t>> taken;  // (start, end), disjoint
    for (const Candidate& c : run) {
        if (run.size() <= shortRun) {
            const auto kept = std::span(findings).subspan(first);
            if (std::any_of(kept.begin(), kept.end(), [&c](const Finding& k) {
                    return k.start < c.end && c.start < k.end;
                })) {
                continue;
            }
        } else {
            const auto next = taken.lower_bound({c.start, 0});
            if ((next != taken.end() && next->first < c.end) ||
                (next != taken.begin() && std::prev(next)->second > c.start)) {
                continue;
            }
            taken.emplace(c.start, c.end);
        }
        findings.push_back({kinds[c.kind].kind.id, c.start, c.end, confidenceOf(c.kind), c.scheme});
    }
    std::sort(findings.begin() + static_cast<std::ptrdiff_t>(first), findings.end(),
              [](const Finding& a, const Finding& b) { return a.start < b.start; });
}

// One finding per span, ordered by start. Only overlapping candidates compete, so the
// candidates are put in order of their start (by 64-byte block, then within each), and each run
// of overlapping ones is resolved on its own: linear in the text and the candidates.
std::vector<Finding> resolve(std::vector<Candidate> candidates, std::size_t textSize) {
    const auto byStart = [](const Candidate& a, const Candidate& b) { return a.start < b.start; };
    std::vector<Candidate> sorted;
    if (std::is_sorted(candidates.begin(), candidates.end(), byStart)) {
        sorted = std::move(candidates);
    } else {
        std::vector<std::size_t> blockStarts(textSize / 64 + 2);
        for (const Candidate& c : candidates)
            ++blockStarts[c.start / 64 + 1];
        for (std::size_t b = 1; b < blockStarts.size(); ++b)
            blockStarts[b] += blockStarts[b - 1];
        sorted.resize(candidates.size());
        {
            std::vector<std::size_t> next(blockStarts.begin(), blockStarts.end() - 1);
            for (const Candidate& c : candidates)
                sorted[next[c.start / 64]++] = c;
        }
        for (std::size_t b = 0; b + 1 < blockStarts.size(); ++b) {
            if (blockStarts[b + 1] - blockStarts[b] > 1) {
                std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(blockStarts[b]),
                          sorted.begin() + static_cast<std::ptrdiff_t>(blockStarts[b + 1]),
                          byStart);
            }
        }
    }
    std::vector<Finding> findings;
    findings.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = sorted[i].end;
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j].start < end) {
            end = std::max(end, sorted[j].end);
            ++j;
        }
        if (j == i + 1) {
            const Candidate& c = sorted[i];
            findings.push_back(
                {kinds[c.kind].kind.id, c.start, c.end, confidenceOf(c.kind), c.scheme});
        } else {
            resolveOverlaps(std::span(sorted).subspan(i, j - i), findings);
        }
        i = j;
    }
    return findings;
}

}  // namespace

std::span<const AnchorSpec> detectorAnchorSpecs() {
    // One spec per row of the table; a row whose check and anchors an earlier row has gets
    // none, so that a check runs once at each anchor. Built at run time: under the null-pointer
    // sanitizer a compiler cannot compare pointers to members in a constant expression.
    static const std::array<AnchorSpec, kinds.size()> specs = [] {
        std::array<AnchorSpec, kinds.size()> out{};
        for (std::size_t row = 0; row < kinds.size(); ++row) {
            const KindRow& mine = kinds[row];
            bool known = false;
            for (std::size_t earlier = 0; earlier < row && !known; ++earlier) {
                const KindRow& other = kinds[earlier];
                known = other.check == mine.check && other.anchors.pairs == mine.anchors.pairs &&
                        other.anchors.startsToken == mine.anchors.startsToken;
            }
            if (!known)
                out[row] = mine.anchors;
        }
        return out;
    }();
    return specs;
}

const FindingAnchors& detectorAnchors() {
    static const FindingAnchors anchors(detectorAnchorSpecs());
    return anchors;
}

std::vector<Finding> findFindings(std::string_view text) {
    return resolve(Scanner(text).run(), text.size());
}

std::span<const FindingKind> findingKinds() {
    return publicKinds;
}

std::string_view describeFinding(std::string_view id) {
    for (const FindingKind& known : publicKinds) {
        if (known.id == id)
            return known.words;
    }
    return {};
}

const FindingKind* findingKind(std::string_view id) {
    for (const FindingKind& known : publicKinds) {
        if (known.id == id)
            return &known;
    }
    return nullptr;
}

std::string_view describeFinding(const Finding& finding) {
    if (!finding.scheme.empty()) {
        if (const national_ids::SchemeText* scheme = national_ids::findScheme(finding.scheme))
            return scheme->words;
    }
    return describeFinding(finding.kind);
}

std::string_view confidenceName(Confidence confidence) {
    return confidence == Confidence::high ? "high" : "possible";
}

TextPosition positionOf(std::string_view text, std::size_t offset, std::size_t fromOffset,
                        TextPosition from) {
    for (std::size_t i = fromOffset; i < offset && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++from.line;
            from.column = 1;
        } else if ((c & 0xC0U) != 0x80U) {  // not a continuation byte: a code point begins
            ++from.column;
        }
    }
    return from;
}

std::string findingJson(const Finding& finding, TextPosition at) {
    std::string out = R"({"kind":")";
    out += finding.kind;
    out += R"(","start":)";
    out += std::to_string(finding.start);
    out += R"(,"end":)";
    out += std::to_string(finding.end);
    out += R"(,"line":)";
    out += std::to_string(at.line);
    out += R"(,"column":)";
    out += std::to_string(at.column);
    out += R"(,"confidence":")";
    out += confidenceName(finding.confidence);
    if (!finding.scheme.empty()) {
        out += R"(","scheme":")";
        out += finding.scheme;
    }
    out += R"("})";
    return out;
}

}  // namespace tarven
