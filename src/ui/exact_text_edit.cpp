#include "ui/exact_text_edit.h"

#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tarven {
namespace {

// Marks: a white square for a hidden character of one UTF-16 unit, a character of the private
// use plane, drawn as the font's missing-glyph box, for one of two units.
constexpr char16_t kMark = u'\u25A1';
constexpr char32_t kWideMark = U'\U000F0000';

bool isMark(QStringView text, qsizetype i) {
    if (text[i] == QChar(kMark)) {
        return true;
    }
    return text[i].isHighSurrogate() && i + 1 < text.size() &&
           QChar::surrogateToUcs4(text[i], text[i + 1]) == kWideMark;
}

// Shades the marks, so they stand out from any square the text itself holds.
class MarkHighlighter final : public QSyntaxHighlighter {
public:
    explicit MarkHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
        format_.setBackground(QColor(0xff, 0xd6, 0xd6));
        format_.setForeground(QColor(0x7a, 0x00, 0x10));
        format_.setFontWeight(QFont::Bold);
    }

protected:
    void highlightBlock(const QString& text) override {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isMark(text, i) || (text[i].unicode() >= 0x2400 && text[i].unicode() <= 0x2421)) {
                const int length = text[i].isHighSurrogate() ? 2 : 1;
                setFormat(int(i), length, format_);
                i += length - 1;
            }
        }
    }

private:
    QTextCharFormat format_;
};

// The text between two positions of the document, paragraph breaks as line feeds.
QString documentText(QTextDocument* document, int from, int to) {
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

}  // namespace

ExactTextEdit::ExactTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, &ExactTextEdit::applyChange);
}

void ExactTextEdit::showMarks() {
    // Made only once there is a mark to shade: a highlighter lays out every block of the text,
    // which a long text without marks need not pay for.
    if (highlighter_ == nullptr) {
        applying_ = true;
        highlighter_ = new MarkHighlighter(document());
        applying_ = false;
    }
}

bool ExactTextEdit::isHidden(char32_t c) {
    if (c == U'\t' || c == U'\n') {
        return false;
    }
    // Tag characters hide an instruction in plain sight, assigned or not.
    if (c >= 0xE0000 && c <= 0xE007F) {
        return true;
    }
    const auto category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Other_Control;
}

QString ExactTextEdit::shown(const QString& exact) {
    QString out;
    out.reserve(exact.size());
    for (qsizetype i = 0; i < exact.size(); ++i) {
        const QChar unit = exact[i];
        if (unit.isHighSurrogate() && i + 1 < exact.size() && exact[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(unit, exact[i + 1]);
            if (isHidden(c)) {
                out += QChar::highSurrogate(kWideMark);
                out += QChar::lowSurrogate(kWideMark);
            } else {
                out += unit;
                out += exact[i + 1];
            }
            ++i;
            continue;
        }
        const char16_t u = unit.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n') {
            out += QChar(char16_t(0x2400 + u));  // a control picture: ␀, ␍, ␛ ...
        } else if (u == 0x7F) {
            out += QChar(char16_t(0x2421));
        } else if (isHidden(u)) {
            out += QChar(kMark);
        } else {
            out += unit;
        }
    }
    return out;
}

void ExactTextEdit::setExactText(const std::string& text) {
    exact_ = QString::fromStdString(text);
    const QString marked = shown(exact_);
    applying_ = true;
    setPlainText(marked);
    applying_ = false;
    if (marked != exact_) {
        showMarks();
    }
}

void ExactTextEdit::applyChange(int position, int removed, int added) {
    if (applying_) {
        return;
    }
    QTextDocument* doc = document();
    // The document's end holds one paragraph break that is not text.
    const int length = doc->characterCount() - 1;
    added = std::min(added, length - position);
    removed = std::min<int>(removed, int(exact_.size()) - position);
    if (added < 0 || removed < 0) {
        return;
    }
    const QString inserted = documentText(doc, position, position + added);
    // Re-formatting reports a change of the same text; nothing was typed.
    if (removed == added && inserted == shown(exact_.mid(position, removed))) {
        return;
    }
    exact_.replace(position, removed, inserted);
    // What was typed or pasted may hold hidden characters: they show as marks from now on.
    const QString marks = shown(inserted);
    if (marks != inserted) {
        showMarks();
        applying_ = true;
        QTextCursor cursor(doc);
        cursor.joinPreviousEditBlock();
        for (qsizetype i = 0; i < inserted.size();) {
            if (marks[i] == inserted[i]) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < inserted.size() && marks[end] != inserted[end]) {
                ++end;
            }
            cursor.setPosition(position + int(i));
            cursor.setPosition(position + int(end), QTextCursor::KeepAnchor);
            cursor.insertText(marks.mid(i, end - i));
            i = end;
        }
        cursor.endEditBlock();
        applying_ = false;
    }
    emit exactTextChanged();
}

QMimeData* ExactTextEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(
        exact_.mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
    return mime;
}

}  // namespace tarven
