#include "ui/finding_spans.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace tarven {
namespace {

// Byte offsets into UTF-8 text as UTF-16 positions, for offsets sorted ascending.
std::vector<int> utf16Positions(std::string_view utf8, const std::vector<std::size_t>& offsets) {
    std::vector<int> out;
    out.reserve(offsets.size());
    std::size_t byte = 0;
    int units = 0;
    for (const std::size_t offset : offsets) {
        while (byte < offset && byte < utf8.size()) {
            const auto lead = static_cast<unsigned char>(utf8[byte]);
            // A continuation byte adds nothing; a four-byte sequence's lead adds a surrogate
            // pair.
            if ((lead & 0xC0U) != 0x80U) {
                units += lead >= 0xF0U ? 2 : 1;
            }
            ++byte;
        }
        out.push_back(units);
    }
    return out;
}

}  // namespace

std::vector<FindingSpan> toUtf16Spans(std::string_view utf8, const std::vector<Finding>& found) {
    std::vector<std::size_t> offsets;
    offsets.reserve(2 * found.size());
    for (const Finding& f : found) {
        offsets.push_back(std::min(f.start, utf8.size()));
        offsets.push_back(std::min(f.end, utf8.size()));
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    const std::vector<int> positions = utf16Positions(utf8, offsets);
    const auto at = [&](std::size_t offset) {
        offset = std::min(offset, utf8.size());
        return positions[std::lower_bound(offsets.begin(), offsets.end(), offset) -
                         offsets.begin()];
    };
    std::vector<FindingSpan> spans;
    spans.reserve(found.size());
    for (const Finding& f : found) {
        const int start = at(f.start);
        const int end = at(f.end);
        if (start < end && !f.kind.empty()) {
            spans.push_back({start, end, f.kind, f.confidence, f.scheme});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
        return std::tie(a.start, a.end) < std::tie(b.start, b.end);
    });
    return spans;
}

bool followEdit(std::vector<FindingSpan>& spans, int position, int removed, int added) {
    const int delta = added - removed;
    bool reshaped = false;
    std::size_t kept = 0;
    for (FindingSpan span : spans) {
        if (span.end <= position) {
            spans[kept++] = span;
            continue;
        }
        if (span.start >= position + removed) {
            span.start += delta;
            span.end += delta;
            spans[kept++] = span;
            continue;
        }
        // The edit reaches into the finding: what it replaced wholly is gone.
        reshaped = true;
        if (span.start >= position && span.end <= position + removed) {
            continue;
        }
        span.start = span.start < position ? span.start : position + added;
        span.end = span.end > position + removed ? span.end + delta : position + added;
        if (span.start < span.end) {
            spans[kept++] = span;
        }
    }
    spans.resize(kept);
    return reshaped;
}

}  // namespace tarven
