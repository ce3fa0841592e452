#include "ui/finding_spans.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarven {

void PrintTo(const FindingSpan& s, std::ostream* out) {
    *out << s.kind << " [" << s.start << ", " << s.end << ")";
}

namespace {

struct MappingCase {
    std::string name;
    std::string utf8;
    std::vector<Finding> found;
    std::vector<FindingSpan> expected;
    friend void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }
};

class FindingSpansMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(FindingSpansMapping, CountsUtf16UnitsBeforeEachByteOffset) {
    const MappingCase& c = GetParam();
    EXPECT_EQ(toUtf16Spans(c.utf8, c.found), c.expected);
}

constexpr Confidence high = Confidence::high;
constexpr Confidence possible = Confidence::possible;

INSTANTIATE_TEST_SUITE_P(
    Cases, FindingSpansMapping,
    testing::Values(
        MappingCase{"Ascii", "key AKIA", {{"aws", 4, 8, high}}, {{4, 8, "aws", high}}},
        MappingCase{"TwoAndThreeByteCharactersCountOneUnit",
                    "\u00E9\u200B a@b.cd",
                    {{"email", 6, 12, possible}},
                    {{3, 9, "email", possible}}},
        MappingCase{"AFourByteCharacterCountsTwo",
                    "\U0001F642 KEY \U0001F642",
                    {{"key", 5, 8, high}, {"emoji", 9, 13, high}},
                    {{3, 6, "key", high}, {7, 9, "emoji", high}}},
        MappingCase{"OrderedByStartThenEnd",
                    "abcdef",
                    {{"b", 2, 5, high}, {"a", 0, 3, high}, {"c", 0, 2, high}},
                    {{0, 2, "c", high}, {0, 3, "a", high}, {2, 5, "b", high}}},
        MappingCase{"PastTheEndIsTheEnd", "ab\u00E9", {{"x", 1, 99, high}}, {{1, 3, "x", high}}},
        MappingCase{"EmptyAndKindlessAreDropped",
                    "abcdef",
                    {{"x", 3, 3, high}, {"", 0, 2, high}, {"y", 5, 99, high}, {"z", 9, 12, high}},
                    {{5, 6, "y", high}}}),
    [](const testing::TestParamInfo<MappingCase>& param) { return param.param.name; });

struct FollowCase {
    std::string name;
    int position;
    int removed;
    int added;
    std::vector<FindingSpan> expected;
    bool reshaped;
    friend void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }
};

class FindingSpansFollow : public testing::TestWithParam<FollowCase> {};

// Two findings, [2, 6) and [10, 14), and one edit.
TEST_P(FindingSpansFollow, MovesWithTheEdit) {
    const FollowCase& c = GetParam();
    std::vector<FindingSpan> spans = {{2, 6, "a", high}, {10, 14, "b", possible}};
    EXPECT_EQ(followEdit(spans, c.position, c.removed, c.added), c.reshaped);
    EXPECT_EQ(spans, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindingSpansFollow,
    testing::Values(
        FollowCase{"TypedBeforeBoth", 0, 0, 2, {{4, 8, "a", high}, {12, 16, "b", possible}}, false},
        FollowCase{"TypedBetween", 8, 0, 3, {{2, 6, "a", high}, {13, 17, "b", possible}}, false},
        FollowCase{
            "TypedRightAfterOne", 6, 0, 1, {{2, 6, "a", high}, {11, 15, "b", possible}}, false},
        FollowCase{
            "TypedRightBeforeOne", 10, 0, 1, {{2, 6, "a", high}, {11, 15, "b", possible}}, false},
        FollowCase{"TypedInside", 4, 0, 2, {{2, 8, "a", high}, {12, 16, "b", possible}}, true},
        FollowCase{"OneReplacedWhole", 1, 6, 1, {{5, 9, "b", possible}}, true},
        FollowCase{"HeadCut", 0, 4, 0, {{0, 2, "a", high}, {6, 10, "b", possible}}, true},
        FollowCase{"TailCut", 12, 4, 0, {{2, 6, "a", high}, {10, 12, "b", possible}}, true},
        FollowCase{"SpanningBoth", 4, 8, 1, {{2, 5, "a", high}, {5, 7, "b", possible}}, true},
        FollowCase{"AllDeleted", 0, 14, 0, {}, true}),
    [](const testing::TestParamInfo<FollowCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tarven
