#pragma once

#include <QString>
#include <vector>

namespace tarven {

// The undo history of a text, kept in the text's own UTF-16 units: steps of one or more
// replacements. It knows no widget; whoever owns the text applies what it hands back.
class EditHistory {
public:
    // One replacement: `removed` at `position` became `inserted`.
    struct Edit {
        int position = 0;
        QString removed;
        QString inserted;

        friend bool operator==(const Edit&, const Edit&) = default;
    };
    // A character typed or deleted key by key may join the keystrokes before it in one step.
    enum class Kind { typing, other };

    // Records one replacement and forgets what could be redone. Inside a group it joins the
    // group's step; a keystroke right after keystrokes that continue it joins theirs.
    void record(const Edit& edit, Kind kind);
    // The edits recorded until the matching endGroup() make one step; groups nest.
    void beginGroup();
    void endGroup();

    [[nodiscard]] bool canUndo() const { return !undo_.empty(); }
    [[nodiscard]] bool canRedo() const { return !redo_.empty(); }
    // The replacements that take back the last step, in the order to apply them; the step can
    // then be redone. None when there is nothing to undo.
    [[nodiscard]] std::vector<Edit> undo();
    // The replacements that make the last step taken back again; it can then be undone.
    [[nodiscard]] std::vector<Edit> redo();
    // Forgets every step.
    void clear();

private:
    struct Step {
        std::vector<Edit> edits;
        bool typing = false;  // typed or deleted key by key: the next keystroke may join it
    };

    bool joinTyping(const Edit& edit);

    std::vector<Step> undo_;
    std::vector<Step> redo_;
    int groupDepth_ = 0;
    bool groupOpen_ = false;  // the open group already has its step
};

}  // namespace tarven
