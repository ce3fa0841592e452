#include "ui/edit_history.h"

#include <algorithm>
#include <utility>

namespace tarven {

void EditHistory::record(const Edit& edit, Kind kind) {
    redo_.clear();
    if (groupDepth_ > 0 && groupOpen_ && !undo_.empty()) {
        undo_.back().edits.push_back(edit);
    } else if (kind != Kind::typing || groupDepth_ > 0 || !joinTyping(edit)) {
        groupOpen_ = groupDepth_ > 0;
        undo_.push_back({{edit}, kind == Kind::typing && !groupOpen_});
    }
}

// Keystrokes in a row join one step, as a word typed or deleted is taken back at once.
bool EditHistory::joinTyping(const Edit& edit) {
    if (undo_.empty() || !undo_.back().typing || undo_.back().edits.size() != 1) {
        return false;
    }
    Edit& last = undo_.back().edits.front();
    if (last.removed.isEmpty() && edit.removed.isEmpty() &&
        last.position + last.inserted.size() == edit.position) {
        last.inserted += edit.inserted;
        return true;
    }
    if (!last.inserted.isEmpty() || !edit.inserted.isEmpty()) {
        return false;
    }
    if (edit.position + edit.removed.size() == last.position) {  // Backspace
        last.removed.prepend(edit.removed);
        last.position = edit.position;
        return true;
    }
    if (edit.position == last.position) {  // Delete
        last.removed += edit.removed;
        return true;
    }
    return false;
}

// A group inside a group is part of the outer one's step.
void EditHistory::beginGroup() {
    if (groupDepth_++ == 0) {
        groupOpen_ = false;
    }
}

void EditHistory::endGroup() {
    if (groupDepth_ > 0 && --groupDepth_ == 0) {
        groupOpen_ = false;
    }
}

std::vector<EditHistory::Edit> EditHistory::undo() {
    if (undo_.empty()) {
        return {};
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    std::vector<Edit> back;
    back.reserve(step.edits.size());
    for (const Edit& edit : step.edits) {
        back.push_back({edit.position, edit.inserted, edit.removed});
    }
    std::reverse(back.begin(), back.end());  // the last edit is taken back first
    step.typing = false;  // a keystroke after Undo and Redo starts a step of its own
    redo_.push_back(std::move(step));
    return back;
}

std::vector<EditHistory::Edit> EditHistory::redo() {
    if (redo_.empty()) {
        return {};
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    std::vector<Edit> again = step.edits;
    undo_.push_back(std::move(step));
    return again;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace tarven
