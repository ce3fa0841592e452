#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/findings.h"
#include "ui/edit_history.h"
#include "ui/finding_spans.h"

class QToolButton;

namespace tarven {

// A plain-text editor for text under review. It holds the exact text, byte for byte, and shows
// every character that would otherwise show nothing, or not as itself, as a visible mark (the
// rule is hidden_characters::isHidden): format characters, default-ignorable code points and
// variation selectors that select nothing, the separators and noncharacters a document turns
// into breaks, U+FFFC and U+2800 as a shaded box, control characters as their control picture.
// Since BiDi controls are shown as marks, they reorder nothing on screen.
//
// The exact text is the only truth. The document holds, unit for unit, what is shown for it;
// every edit (typing, paste, drop, input method, assistive technology, Undo, Redo, Redact)
// reaches the exact text through one path, and the undo history is kept in exact text. The
// marks' shading and the findings' underlines are drawn over the visible lines, never stored
// as character formats.
//
// Findings (secrets, personal data) come from a detector run shortly after edits, never inside
// a keystroke nor before the editor's first frame; until it runs, the ones already shown follow
// each edit. Their count shows in the editor's lower right corner ("3 findings"), as a button
// that selects the next one.
class ExactTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    // Finds what to flag in UTF-8 text.
    using Detector = std::function<std::vector<Finding>(std::string_view text)>;

    // A finding in the editor's positions (UTF-16 units of the exact text, end exclusive).
    using Span = FindingSpan;

    explicit ExactTextEdit(QWidget* parent = nullptr, Detector detector = findFindings);
    ExactTextEdit(const ExactTextEdit&) = delete;
    ExactTextEdit& operator=(const ExactTextEdit&) = delete;

    // The exact text, UTF-8, as typed, pasted or set.
    [[nodiscard]] std::string exactText() const { return exact_.toStdString(); }
    // Replaces the whole text and forgets the undo history; emits nothing.
    void setExactText(const std::string& text);
    // The exact text in the editor's positions: UTF-16, unit for unit beside what is shown.
    [[nodiscard]] const QString& exactUtf16() const { return exact_; }
    // Replaces [position, position + removed) of the exact text by `text`, kept exactly, as one
    // undoable edit that touches only what differs; nothing when read-only. Assistive
    // technology edits through it.
    void replaceRange(int position, int removed, const QString& text);

    // What the editor shows for `exact`: the same length in UTF-16 units, marks in place of
    // the characters that show nothing or not as themselves.
    static QString shown(const QString& exact);
    // What a mark stands for: "U+200B ZERO WIDTH SPACE".
    static QString markName(char32_t c);

    // The findings shown now, ordered by start.
    [[nodiscard]] const std::vector<Span>& findings() const { return findings_; }
    // What the mark or the finding at `position` stands for, one line each; empty for neither.
    [[nodiscard]] QStringList descriptionsAt(int position) const;

    [[nodiscard]] bool isUndoAvailable() const { return history_.canUndo(); }
    [[nodiscard]] bool isRedoAvailable() const { return history_.canRedo(); }

    // Replaces the finding at `index` by "[redacted: <kind>]", as one undoable edit.
    void redact(std::size_t index);
    // Replaces every finding shown the same way, as one undoable edit.
    void redactAll();
    // Selects the next (or previous) finding after the start of the selection, wrapping
    // around, and tells assistive technology what it is; false when there is none.
    bool moveToFinding(bool forward);

public slots:
    // Takes back or redoes the last edit of the exact text. They hide QPlainTextEdit's, and
    // are slots so that a call by name reaches them too; the document keeps no history of its
    // own, so a call through the base class changes nothing rather than replaying marks into
    // the text.
    void undo();
    void redo();

signals:
    // The user changed the exact text: by typing, pasting, dropping, deleting, Undo, Redo,
    // Redact or through assistive technology.
    void exactTextChanged();
    // The findings shown changed.
    void findingsChanged();

protected:
    // Copying and dragging carry the exact text, never the marks.
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    enum class Origin { typing, other, history };

    void replace(int position, int removed, const QString& inserted, Origin origin);
    void replaceSelection(const QString& inserted, Origin origin);
    void observe(int position, int removed, int added);
    void record(int position, const QString& removed, const QString& inserted, Origin origin);
    void replay(bool back);
    void announceHistory(bool couldUndo, bool couldRedo);
    void forgetHistory();
    void placeCaret(int position);
    char32_t spliceExact(int position, int removed, const QString& inserted);
    void showMarksOf(int position, const QString& raw, char32_t before);
    void showNeighbourAt(int position);
    void followEdit(int position, int removed, int added);

    void layOutVisibleBlocks();
    void showCount();
    void placeCount();
    void scheduleDetection();
    void detect();
    void updateDescription();
    void keepCursorOffPairs();
    [[nodiscard]] int findingAt(int position) const;
    [[nodiscard]] int characterAt(const QPoint& viewportPoint) const;
    [[nodiscard]] int markLength(int position) const;

    QString exact_;
    int hidden_ = 0;         // how many of its characters are marks: none, nothing to shade
    bool applying_ = false;  // the editor itself writes the document: nothing to observe
    int keyDepth_ = 0;       // inside a keystroke that types or deletes one character
    EditHistory history_;

    Detector detector_;
    std::vector<Span> findings_;
    QToolButton* count_;  // a child of the editor, beside its viewport
    QTimer detection_;
    bool painted_ = false;   // a first frame has been drawn since it was made
    bool announce_ = false;  // the next description is sent even if it is the same
};

}  // namespace tarven
