#include "ui/edit_history.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarven {
namespace {

using Kind = EditHistory::Kind;

// What a person does to the text: an edit recorded and applied, Undo or Redo applied, or a
// group opened or closed.
struct Action {
    enum { edit, undo, redo, begin, end } what = edit;
    int position = 0;
    int removed = 0;
    QString inserted;
    Kind kind = Kind::other;
};

Action typed(int position, const QString& text) {
    return {Action::edit, position, 0, text, Kind::typing};
}
Action backspace(int position) {
    return {Action::edit, position - 1, 1, {}, Kind::typing};
}
Action deleted(int position) {
    return {Action::edit, position, 1, {}, Kind::typing};
}
Action pasted(int position, int removed, const QString& text) {
    return {Action::edit, position, removed, text, Kind::other};
}
const Action undo{Action::undo, 0, 0, {}, Kind::other};
const Action redo{Action::redo, 0, 0, {}, Kind::other};
const Action begin{Action::begin, 0, 0, {}, Kind::other};
const Action end{Action::end, 0, 0, {}, Kind::other};

void applyEdits(QString& text, const std::vector<EditHistory::Edit>& edits) {
    for (const EditHistory::Edit& edit : edits) {
        ASSERT_EQ(text.mid(edit.position, edit.removed.size()), edit.removed);
        text.replace(edit.position, edit.removed.size(), edit.inserted);
    }
}

void run(QString& text, EditHistory& history, const Action& action) {
    switch (action.what) {
        case Action::edit: {
            const QString removed = text.mid(action.position, action.removed);
            history.record({action.position, removed, action.inserted}, action.kind);
            text.replace(action.position, action.removed, action.inserted);
            break;
        }
        case Action::undo:
            applyEdits(text, history.undo());
            break;
        case Action::redo:
            applyEdits(text, history.redo());
            break;
        case Action::begin:
            history.beginGroup();
            break;
        case Action::end:
            history.endGroup();
            break;
    }
}

struct HistoryCase {
    std::string name;
    QString initial;
    std::vector<Action> actions;
    QString expected;
    bool canUndo = false;
    bool canRedo = false;
    friend void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }
};

class EditHistoryTest : public testing::TestWithParam<HistoryCase> {};

TEST_P(EditHistoryTest, TakesBackWhatWasDoneStepByStep) {
    const HistoryCase& c = GetParam();
    QString text = c.initial;
    EditHistory history;
    for (const Action& action : c.actions) {
        run(text, history, action);
    }
    EXPECT_EQ(text.toStdString(), c.expected.toStdString());
    EXPECT_EQ(history.canUndo(), c.canUndo);
    EXPECT_EQ(history.canRedo(), c.canRedo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditHistoryTest,
    testing::Values(
        HistoryCase{"NothingToUndo", "ab", {undo, redo}, "ab", false, false},
        HistoryCase{"AWordTypedIsOneStep",
                    "a",
                    {typed(1, "w"), typed(2, "o"), typed(3, "r"), typed(4, "d"), undo},
                    "a",
                    false,
                    true},
        HistoryCase{"BackspacesInARowAreOneStep",
                    "abcd",
                    {backspace(4), backspace(3), backspace(2), undo},
                    "abcd",
                    false,
                    true},
        HistoryCase{
            "DeletesInARowAreOneStep", "abcd", {deleted(1), deleted(1), undo}, "abcd", false, true},
        HistoryCase{"TypingElsewhereStartsAStep",
                    "abc",
                    {typed(3, "x"), typed(0, "y"), undo},
                    "abcx",
                    true,
                    true},
        HistoryCase{"TypingAfterDeletingStartsAStep",
                    "abc",
                    {backspace(3), typed(2, "z"), undo},
                    "ab",
                    true,
                    true},
        HistoryCase{"APasteStandsAlone",
                    "ab",
                    {typed(2, "c"), pasted(3, 0, "\u200B"), typed(4, "d"), undo, undo},
                    "abc",
                    true,
                    true},
        HistoryCase{
            "UndoThenRedo", "ab", {pasted(1, 0, "\u202E"), undo, redo}, "a\u202Eb", true, false},
        HistoryCase{"ANewEditForgetsTheRedo",
                    "a",
                    {typed(1, "b"), undo, typed(1, "c"), redo},
                    "ac",
                    true,
                    false},
        HistoryCase{"KeystrokesAfterRedoDoNotJoinIt",
                    "",
                    {typed(0, "a"), undo, redo, typed(1, "b"), undo},
                    "a",
                    true,
                    true},
        HistoryCase{"AGroupIsOneStep",
                    "abcd",
                    {begin, pasted(1, 2, {}), pasted(2, 0, "bc"), end, undo},
                    "abcd",
                    false,
                    true},
        HistoryCase{"AGroupIsRedoneInOrder",
                    "abcd",
                    {begin, pasted(1, 2, {}), pasted(2, 0, "bc"), end, undo, redo},
                    "adbc",
                    true,
                    false},
        HistoryCase{
            "KeystrokesInAGroupJoinTheGroupOnly",
            "x",
            {typed(1, "a"), begin, typed(2, "b"), typed(3, "c"), end, typed(4, "d"), undo, undo},
            "xa",
            true,
            true},
        HistoryCase{
            "NestedGroupsAreOneStep",
            "",
            {begin, pasted(0, 0, "a"), begin, pasted(1, 0, "b"), end, pasted(2, 0, "c"), end, undo},
            "",
            false,
            true}),
    [](const testing::TestParamInfo<HistoryCase>& param) { return param.param.name; });

TEST(EditHistoryClear, ForgetsEveryStep) {
    EditHistory history;
    history.record({0, {}, "a"}, Kind::other);
    history.record({1, {}, "b"}, Kind::other);
    static_cast<void>(history.undo());
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(history.undo().empty());
}

}  // namespace
}  // namespace tarven
