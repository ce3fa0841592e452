#pragma once

#include <QString>

#include "ui/review_style.h"

namespace tarven {

class ExactTextEdit;

// What shows behind the review editor's text, inside its outline.
enum class EditorBackground {
    own,    // the editor's own base colour, with paper between it and the outline
    paper,  // none of its own: the paper behind the outline shows through
};

// The review editor both windows show: an exact-text editor named "editor" inside the design's
// rounded outline, named "editorBox". Tab moves on to the next control; a pasted tab still
// lands in the text.
class ReviewEditorBox : public style::OutlinedBox {
public:
    ReviewEditorBox(const QString& accessibleName, int minimumHeight, EditorBackground background,
                    QWidget* parent = nullptr);

    // The editor inside the outline, owned by this box.
    [[nodiscard]] ExactTextEdit* editor() const { return editor_; }

private:
    ReviewEditorBox(ExactTextEdit* editor, QWidget* parent);

    ExactTextEdit* editor_;
};

}  // namespace tarven
