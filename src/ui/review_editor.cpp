#include "ui/review_editor.h"

#include <QFrame>
#include <QPalette>

#include "ui/exact_text_edit.h"
#include "ui/palette.h"

namespace tarven {
namespace {

ExactTextEdit* makeEditor(const QString& accessibleName, int minimumHeight,
                          EditorBackground background) {
    auto* editor = new ExactTextEdit;
    editor->setObjectName(QStringLiteral("editor"));
    editor->setAccessibleName(accessibleName);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setMinimumHeight(minimumHeight);
    editor->setTabChangesFocus(true);
    if (background == EditorBackground::paper) {
        // A style sheet would hide the background too, but a widget with one stops inheriting
        // the window's palette and takes the desktop theme's text colour, light under a dark
        // theme.
        editor->viewport()->setAutoFillBackground(false);
        QPalette clear;
        clear.setBrush(QPalette::Base, Qt::transparent);
        editor->setPalette(clear);
    }
    return editor;
}

}  // namespace

ReviewEditorBox::ReviewEditorBox(const QString& accessibleName, int minimumHeight,
                                 EditorBackground background, QWidget* parent)
    : ReviewEditorBox(makeEditor(accessibleName, minimumHeight, background), parent) {}

ReviewEditorBox::ReviewEditorBox(ExactTextEdit* editor, QWidget* parent)
    : style::OutlinedBox(editor, 8, style::color(palette::paper), parent), editor_(editor) {
    setObjectName(QStringLiteral("editorBox"));
}

}  // namespace tarven
