#pragma once

#include <string_view>
#include <vector>

#include "core/findings.h"

namespace tarven {

// A finding in an editor's positions: UTF-16 units of the exact text, end exclusive.
struct FindingSpan {
    int start = 0;
    int end = 0;
    std::string_view kind;
    Confidence confidence = Confidence::high;
    std::string_view scheme{};  // as the finding's, e.g. "us-ssn"; empty for most kinds

    friend bool operator==(const FindingSpan&, const FindingSpan&) = default;
};

// `found`, in byte offsets of `utf8`, as spans of its UTF-16 units, ordered by start and end;
// offsets past the end count as the end, and empty spans and kindless findings are dropped.
[[nodiscard]] std::vector<FindingSpan> toUtf16Spans(std::string_view utf8,
                                                    const std::vector<Finding>& found);

// Moves `spans` along an edit that replaced `removed` units at `position` by `added` units:
// those after it shift, those it wholly replaced go, those it reached into shrink or grow
// with it. Returns whether any span was reached into.
bool followEdit(std::vector<FindingSpan>& spans, int position, int removed, int added);

}  // namespace tarven
