#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// How sure the detector is that a span is what its kind says.
enum class Confidence { high, possible };

// One thing in a text that a person may not want to hand on: a secret or personal data.
struct Finding {
    std::string_view kind;  // stable identifier, e.g. "github-token"; points at static storage
    std::size_t start = 0;  // byte offset into the UTF-8 text
    std::size_t end = 0;    // byte offset, exclusive
    Confidence confidence = Confidence::high;
    // Which of its kind's schemes, where a kind has several (a national-id's "us-ssn"); empty
    // otherwise. Points at static storage.
    std::string_view scheme{};

    friend bool operator==(const Finding&, const Finding&) = default;
};

// Finds secrets and personal data in `text`, which is not assumed to be valid UTF-8: one
// finding per span, ordered by start, then end, then kind. Never allocates more than a few
// times the number of findings; linear in the size of the text.
[[nodiscard]] std::vector<Finding> findFindings(std::string_view text);

// A kind of finding.
struct FindingKind {
    std::string_view id;     // stable identifier, e.g. "github-token"
    std::string_view words;  // what the user reads, e.g. "Looks like a GitHub token"
    Confidence confidence = Confidence::high;
};

// Every kind, secrets first and personal data last.
[[nodiscard]] std::span<const FindingKind> findingKinds();

// What the user reads for a kind ("Looks like a GitHub token"); empty for an unknown kind.
[[nodiscard]] std::string_view describeFinding(std::string_view id);

// The kind of identifier `id`, or null.
[[nodiscard]] const FindingKind* findingKind(std::string_view id);

// What the user reads for a finding: its scheme's words where it has one ("Looks like a US
// social security number"), else its kind's.
[[nodiscard]] std::string_view describeFinding(const Finding& finding);

// "high" or "possible".
[[nodiscard]] std::string_view confidenceName(Confidence confidence);

// Where a finding starts, for a person or a script: the line (1-based, lines ending at '\n')
// and the column within it (1-based, in code points).
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The position of byte offset `offset` of the UTF-8 `text`, reading on from `from`, the position
// of byte offset `fromOffset` (at most `offset`): a caller going through findings in order reads
// the text once.
[[nodiscard]] TextPosition positionOf(std::string_view text, std::size_t offset,
                                      std::size_t fromOffset = 0, TextPosition from = {});

// One finding as the JSON object printed by `tarven-share --list-findings`, without a newline:
// {"kind":"github-token","start":120,"end":160,"line":3,"column":14,"confidence":"high"}, and a
// "scheme" member last where the finding has one.
[[nodiscard]] std::string findingJson(const Finding& finding, TextPosition at);

}  // namespace tarven
