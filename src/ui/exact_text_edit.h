#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <string>

namespace tarven {

// A plain-text editor for text under review. It holds the exact text, byte for byte, and shows
// every character that would otherwise show nothing as a visible mark: format characters
// (zero-width characters, BiDi embeddings, overrides and isolates, tag characters and every
// other of general category Cf) as a shaded box, control characters as their control picture.
// The marks are drawn only; they never enter the exact text. Since BiDi controls are shown as
// marks, they reorder nothing on screen.
class ExactTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ExactTextEdit(QWidget* parent = nullptr);

    // The exact text, UTF-8, as typed, pasted or set.
    [[nodiscard]] std::string exactText() const { return exact_.toStdString(); }
    // Replaces the whole text; emits nothing.
    void setExactText(const std::string& text);

    // What the editor shows for `exact`: the same length in UTF-16 units, marks in place of
    // the characters that show nothing.
    static QString shown(const QString& exact);
    // Whether the code point `c` shows nothing of its own and is drawn as a mark.
    static bool isHidden(char32_t c);

signals:
    // The user changed the exact text, by typing, pasting, deleting or through assistive
    // technology.
    void exactTextChanged();

protected:
    // Copying and dragging carry the exact text, never the marks.
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;

private:
    void applyChange(int position, int removed, int added);
    void showMarks();

    QString exact_;
    QObject* highlighter_ = nullptr;
    bool applying_ = false;
};

}  // namespace tarven
