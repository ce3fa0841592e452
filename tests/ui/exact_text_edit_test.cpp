#include "ui/exact_text_edit.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <functional>
#include <vector>

#include "ui/editor_texts.h"
#include "ui/palette.h"
#include "ui/review_style.h"

namespace tarven {

using Step = std::function<void(ExactTextEdit&)>;
using Steps = std::vector<Step>;

}  // namespace tarven

Q_DECLARE_METATYPE(tarven::Steps)
Q_DECLARE_METATYPE(tarven::Confidence)

namespace tarven {
namespace {

// Shows `widget`, at `size` when one is given, and waits until it is on the screen.
[[nodiscard]] bool exposed(QWidget& widget, QSize size = {}) {
    if (size.isValid()) {
        widget.resize(size);
    }
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

QString u(const char32_t* text) {
    return QString::fromUcs4(text);
}

// Steps of an edit, as a person makes them.
Step caretAt(int position, int anchor = -1) {
    return [=](ExactTextEdit& editor) {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    };
}
Step key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [=](ExactTextEdit& editor) { QTest::keyClick(&editor, k, modifiers); };
}
Step keys(const QKeySequence::StandardKey standard) {
    return [=](ExactTextEdit& editor) {
        const QKeySequence sequence(standard);
        QTest::keySequence(&editor, sequence);
    };
}
Step type(const QString& text) {
    return [=](ExactTextEdit& editor) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&editor, &press);
            QApplication::sendEvent(&editor, &release);
        }
    };
}
// A key as the platform reports it, `times` in a row as when held down.
Step press(Qt::Key k, Qt::KeyboardModifiers modifiers, const QString& text, int times = 1) {
    return [=](ExactTextEdit& editor) {
        for (int i = 0; i < times; ++i) {
            QKeyEvent down(QEvent::KeyPress, k, modifiers, text, i > 0);
            QKeyEvent up(QEvent::KeyRelease, k, modifiers, text, i > 0);
            QApplication::sendEvent(&editor, &down);
            QApplication::sendEvent(&editor, &up);
        }
    };
}
Step clipboardHolds(const QString& text) {
    return [=](ExactTextEdit&) { QApplication::clipboard()->setText(text); };
}
// A drop from another program.
Step drop(const QString& text, int position) {
    return [=](ExactTextEdit& editor) {
        QMimeData mime;
        mime.setText(text);
        QTextCursor at(editor.document());
        at.setPosition(position);
        const QPoint point = editor.cursorRect(at).center();
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &move);
        QDropEvent event(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &event);
    };
}
Step compose(const QString& preedit) {
    return [=](ExactTextEdit& editor) {
        QInputMethodEvent event(preedit, {});
        QApplication::sendEvent(&editor, &event);
    };
}
Step commit(const QString& text, int replaceFrom = 0, int replaceLength = 0) {
    return [=](ExactTextEdit& editor) {
        QInputMethodEvent event;
        event.setCommitString(text, replaceFrom, replaceLength);
        QApplication::sendEvent(&editor, &event);
    };
}
// An input method moves the caret, or selects `length` units from `start`.
Step imSelects(int start, int length) {
    return [=](ExactTextEdit& editor) {
        QInputMethodEvent event(
            QString(), {QInputMethodEvent::Attribute(QInputMethodEvent::Selection, start, length)});
        QApplication::sendEvent(&editor, &event);
    };
}
Step undo() {
    return key(Qt::Key_Z, Qt::ControlModifier);
}
Step redo() {
    return key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}
// Assistive technology's calls, routed to the editor's accessible interface as the toolkit's
// AT-SPI bridge routes them (copying and pasting go through the clipboard there).
QAccessibleTextInterface* readable(ExactTextEdit& editor) {
    return QAccessible::queryAccessibleInterface(&editor)->textInterface();
}
QAccessibleEditableTextInterface* writable(ExactTextEdit& editor) {
    return QAccessible::queryAccessibleInterface(&editor)->editableTextInterface();
}
Step atCopyText(int start, int end) {
    return [=](ExactTextEdit& editor) {
        QApplication::clipboard()->setText(readable(editor)->text(start, end));
    };
}
Step atCutText(int start, int end) {
    return [=](ExactTextEdit& editor) {
        const QString text = readable(editor)->text(start, end);
        writable(editor)->deleteText(start, end);
        QApplication::clipboard()->setText(text);
    };
}
Step atDeleteText(int start, int end) {
    return [=](ExactTextEdit& editor) { writable(editor)->deleteText(start, end); };
}
Step atInsertText(int position, const QString& text) {
    return [=](ExactTextEdit& editor) { writable(editor)->insertText(position, text); };
}
Step atPasteText(int position) {
    return [=](ExactTextEdit& editor) {
        writable(editor)->insertText(position, QApplication::clipboard()->text());
    };
}
Step atSetTextContents(const QString& text) {
    return [=](ExactTextEdit& editor) {
        writable(editor)->replaceText(0, readable(editor)->characterCount(), text);
    };
}
Step atReplaceText(int start, int end, const QString& text) {
    return [=](ExactTextEdit& editor) { writable(editor)->replaceText(start, end, text); };
}
// Reads the whole text (GetText from 0 to -1), adds `suffix` and sets it back.
Step atWritesBackWhatItReadWith(const QString& suffix) {
    return [=](ExactTextEdit& editor) {
        const QString read = readable(editor)->text(0, readable(editor)->characterCount());
        writable(editor)->replaceText(0, readable(editor)->characterCount(), read + suffix);
    };
}
Step atSetCaret(int position) {
    return [=](ExactTextEdit& editor) { readable(editor)->setCursorPosition(position); };
}
Step atSetSelection(int start, int end) {
    return [=](ExactTextEdit& editor) { readable(editor)->setSelection(0, start, end); };
}
Step atSetsTheValue(const QString& text) {
    return [=](ExactTextEdit& editor) {
        QAccessible::queryAccessibleInterface(&editor)->setText(QAccessible::Value, text);
    };
}

// A fake detector: every "SECRET" and "KEY" is a finding of its own kind.
std::vector<Finding> fakeDetector(std::string_view text) {
    std::vector<Finding> found;
    for (const auto& [word, kind] :
         {std::pair<std::string_view, std::string_view>{"SECRET", "github-token"},
          {"KEY", "private-key"}}) {
        for (auto at = text.find(word); at != std::string_view::npos;
             at = text.find(word, at + 1)) {
            found.push_back({kind, at, at + word.size(), Confidence::high});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Finding& a, const Finding& b) { return a.start < b.start; });
    return found;
}

// How many pixels of `editor` hold `color`, exactly.
int pixelsOf(ExactTextEdit& editor, const QColor& color) {
    QCoreApplication::processEvents();  // whatever was scheduled to show, shows
    const QImage image = editor.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

const QColor kShade(0xff, 0xd6, 0xd6);
const QColor kUnderline = style::color(palette::findingHigh);
const QColor kDotted = style::color(palette::findingPossible);

// A detector that finds its first word, with `confidence`.
ExactTextEdit::Detector firstWord(Confidence confidence) {
    return [confidence](std::string_view text) {
        return std::vector<Finding>{
            {"github-token", 0, std::min(text.find(' '), text.size()), confidence}};
    };
}

std::vector<Finding> nothingFound(std::string_view /*text*/) {
    return {};
}

// The relative luminance of an sRGB colour, as contrast ratios are reckoned with.
double luminance(const palette::Rgb& c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(const palette::Rgb& a, const palette::Rgb& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The runs of `color` along the row of `image` that holds most of it.
int runsOf(const QImage& image, const QColor& color) {
    int bestCount = 0;
    int bestRuns = 0;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool on = image.pixelColor(x, y) == color;
            count += on ? 1 : 0;
            runs += on && !inRun ? 1 : 0;
            inRun = on;
        }
        if (count > bestCount) {
            bestCount = count;
            bestRuns = runs;
        }
    }
    return bestRuns;
}

// The accessibility events the editors send: their kind, and the description at the time.
std::vector<std::pair<QAccessible::Event, QString>>& sentEvents() {
    static std::vector<std::pair<QAccessible::Event, QString>> events;
    return events;
}

void recordEvent(QAccessibleEvent* event) {
    if (qobject_cast<ExactTextEdit*>(event->object()) != nullptr) {
        sentEvents().emplace_back(
            event->type(),
            QAccessible::queryAccessibleInterface(event->object())->text(QAccessible::Description));
    }
}

QPoint pointOf(ExactTextEdit& editor, int position) {
    QTextCursor at(editor.document());
    at.setPosition(position);
    const QRect caret = editor.cursorRect(at);
    return caret.center() + QPoint(3, 0);  // just right of the caret: on the character
}

}  // namespace

// The editors' exact text beside what they show.
class ExactTextEditTest : public QObject {
    Q_OBJECT

private:
    static QString shownText(const ExactTextEdit& editor) {
        return editor.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    }
    static bool holdsInvisibleCharacters(const QString& text) {
        for (const char32_t c : text.toUcs4()) {
            if (QChar::category(c) == QChar::Other_Format || c == 0x2029 || c == 0xFDD0) {
                return true;
            }
        }
        return false;
    }

private slots:
    void init() { QApplication::clipboard()->clear(); }

    void hiddenCharactersShowAsMarksAndStayExact_data() {
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("shown");
        const QString wide = u(U"\U000F0000");
        QTest::newRow("a hidden instruction in tag characters")
            << u(U"Summarize.\U000E0049\U000E0067\U000E006E") << "Summarize." + wide + wide + wide;
        QTest::newRow("a right-to-left override")
            << u"pay \u202Etxt.exe"_qs << u"pay \u25A1txt.exe"_qs;
        QTest::newRow("isolates and embeddings")
            << u"\u2066a\u2069\u202Ab\u202C"_qs << u"\u25A1a\u25A1\u25A1b\u25A1"_qs;
        QTest::newRow("zero-width characters, a byte-order mark and a soft hyphen")
            << u"a\u200Bb\u200Dc\uFEFFd\u00ADe\u2060f"_qs
            << u"a\u25A1b\u25A1c\u25A1d\u25A1e\u25A1f"_qs;
        QTest::newRow("control characters as their pictures")
            << u"a\r\nb\u001B\u007F\u0085"_qs << u"a\u240D\nb\u241B\u2421\u25A1"_qs;
        QTest::newRow("a paragraph separator and noncharacters a document would break at")
            << u"a\u2029b\uFDD0c\uFDD1"_qs << u"a\u25A1b\u25A1c\u25A1"_qs;
        QTest::newRow("variation selectors 17 to 31 after a letter, spelling out bytes")
            << u(U"A\U000E0159\U000E015E\U000E0157\U000E015F\U000E0162\U000E0155\U000E0110"
                 U"\U000E0160\U000E0162\U000E0155\U000E0166\U000E0159\U000E015F\U000E0165"
                 U"\U000E0163")
            << "A" + wide.repeated(15);
        QTest::newRow("emoji selectors in a row: the first one shows, the second is a mark")
            << u"\u2764\uFE0F\uFE0F \u263A\uFE0E\uFE0E"_qs
            << u"\u2764\uFE0F\u25A1 \u263A\uFE0E\u25A1"_qs;
        QTest::newRow("an emoji selector after a letter, an ideograph, or at the start")
            << u"\uFE0Fa\uFE0F\u845B\uFE0E"_qs << u"\u25A1a\u25A1\u845B\u25A1"_qs;
        QTest::newRow("ideographic selectors: one after an ideograph shows, the next is a mark")
            << u(U"\u845B\U000E0100\U000E0101") << u(U"\u845B\U000E0100") + wide;
        QTest::newRow("an ideographic selector after an emoji, a letter, or at the start")
            << u(U"\U000E0100\U0001F642\U000E0100a\U000E01EF")
            << wide + u(U"\U0001F642") + wide + "a" + wide;
        QTest::newRow("the other variation selectors, after any character")
            << u"\u2764\uFE00\u1820\u180B\u180C\u180D\u180E\u180F"_qs
            << u"\u2764\u25A1\u1820\u25A1\u25A1\u25A1\u25A1\u25A1"_qs;
        QTest::newRow("fillers and joiners that draw nothing")
            << u"\u115F\u1160\u3164\uFFA0\u034F\u17B4\u17B5"_qs
            << u"\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1"_qs;
        QTest::newRow("unassigned default-ignorable code points")
            << u(U"a\u2065b\uFFF0c\U000E0002d\U000E0FFF") << "a\u25A1b\u25A1c" + wide + "d" + wide;
        QTest::newRow("an object replacement, a braille blank and a line separator")
            << u"a\uFFFCb\u2800c\u2028d"_qs << u"a\u25A1b\u25A1c\u25A1d"_qs;
        QTest::newRow("spaces of every width stay as they are")
            << u"\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
               u"\u200A\u202F\u205F\u3000"_qs
            << u"\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
               u"\u200A\u202F\u205F\u3000"_qs;
        QTest::newRow("a keycap and a text-style digit as they are")
            << u"#\uFE0F\u20E3 1\uFE0E"_qs << u"#\uFE0F\u20E3 1\uFE0E"_qs;
        QTest::newRow("visible text as it is")
            << u(U"\u00E9t\u00E9 \u4E2D \U0001F642\tx\ny \u00A0z \u05D0\u05D1 \u25A1")
            << u(U"\u00E9t\u00E9 \u4E2D \U0001F642\tx\ny \u00A0z \u05D0\u05D1 \u25A1");
    }
    void hiddenCharactersShowAsMarksAndStayExact() {
        QFETCH(QString, exact);
        QFETCH(QString, shown);
        ExactTextEdit editor;
        QSignalSpy changes(&editor, &ExactTextEdit::exactTextChanged);
        editor.setExactText(exact.toStdString());
        QCOMPARE(shownText(editor), shown);
        QCOMPARE(editor.exactText(), exact.toStdString());
        QVERIFY(!holdsInvisibleCharacters(shownText(editor)));
        QCOMPARE(changes.count(), 0);  // setting the text is no edit of the user's
    }

    // Every way of editing, each checked against the exact text: what is saved, copied or
    // dragged is what the marks stand for plus what the user typed, never a mark.
    void everyEditKeepsTheTextExact_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("clipboard");  // after the steps; null when not looked at
        const QString none;
        QTest::newRow("typing around a mark")
            << u"a\u202Eb"_qs << Steps{caretAt(3), type(u"c"_qs)} << u"a\u202Ebc"_qs << none;
        QTest::newRow("a mark deleted, then Undo")
            << u"a\u200Bb"_qs << Steps{caretAt(1), key(Qt::Key_Delete), undo()} << u"a\u200Bb"_qs
            << none;
        QTest::newRow("a mark deleted with Backspace, Undo, Redo")
            << u"a\u200Bb"_qs << Steps{caretAt(2), key(Qt::Key_Backspace), undo(), redo()}
            << u"ab"_qs << none;
        QTest::newRow("a tag character deleted, then Undo")
            << u(U"x\U000E0041y") << Steps{caretAt(1), key(Qt::Key_Delete), undo()}
            << u(U"x\U000E0041y") << none;
        QTest::newRow("U+202E pasted, Undo, Redo, copied")
            << u"ab"_qs << Steps{clipboardHolds(u"\u202E"_qs),
                                 caretAt(1),
                                 keys(QKeySequence::Paste),
                                 undo(),
                                 redo(),
                                 caretAt(3, 0),
                                 keys(QKeySequence::Copy)}
            << u"a\u202Eb"_qs << u"a\u202Eb"_qs;
        QTest::newRow("a mark cut and pasted back elsewhere")
            << u"a\u200Bb"_qs
            << Steps{caretAt(2, 1), keys(QKeySequence::Cut), caretAt(2), keys(QKeySequence::Paste)}
            << u"ab\u200B"_qs << u"\u200B"_qs;
        QTest::newRow("a cut taken back with Undo")
            << u"1\u2066 2\u2069 3"_qs << Steps{caretAt(6, 1), keys(QKeySequence::Cut), undo()}
            << u"1\u2066 2\u2069 3"_qs << u"\u2066 2\u2069 "_qs;
        QTest::newRow("CR, CRLF, U+2029 and U+FDD0 pasted as they are")
            << u"[]"_qs
            << Steps{clipboardHolds(u"1\r2\r\n3\u20294\uFDD05"_qs), caretAt(1),
                     keys(QKeySequence::Paste)}
            << u"[1\r2\r\n3\u20294\uFDD05]"_qs << none;
        QTest::newRow("a text with hidden characters dropped in")
            << u"ab"_qs << Steps{drop(u"\u202E\r\nx"_qs, 1)} << u"a\u202E\r\nxb"_qs << none;
        QTest::newRow("a drop taken back with one Undo")
            << u"ab"_qs << Steps{drop(u"\u200B\u200B"_qs, 1), undo()} << u"ab"_qs << none;
        QTest::newRow("an input method commits hidden characters")
            << u"ab"_qs << Steps{caretAt(1), compose(u"zw"_qs), commit(u"\u200C\u2029"_qs)}
            << u"a\u200C\u2029b"_qs << none;
        QTest::newRow("an input method commit taken back with Undo")
            << u"ab"_qs << Steps{caretAt(1), commit(u"\u4E2D\u6587"_qs), undo()} << u"ab"_qs
            << none;
        QTest::newRow("an input method replaces the text before the caret")
            << u"a\u200Bxy"_qs << Steps{caretAt(4), commit(u"\u00E9"_qs, -2, 2)}
            << u"a\u200B\u00E9"_qs << none;
        QTest::newRow("a white square typed over a selected mark replaces it")
            << u"a\u200Bb"_qs << Steps{caretAt(2, 1), type(u"\u25A1"_qs)} << u"a\u25A1b"_qs << none;
        QTest::newRow("a white square typed over a selected mark is taken back with Undo")
            << u"a\u200Bb"_qs << Steps{caretAt(2, 1), type(u"\u25A1"_qs), undo()} << u"a\u200Bb"_qs
            << none;
        QTest::newRow("a control picture typed over the mark of that control character")
            << u"a\rb"_qs << Steps{caretAt(2, 1), type(u"\u240D"_qs)} << u"a\u240Db"_qs << none;
        QTest::newRow("a second emoji selector typed after one becomes a mark")
            << u"\u2764\uFE0F"_qs << Steps{caretAt(2), type(u"\uFE0F"_qs)}
            << u"\u2764\uFE0F\uFE0F"_qs << none;
        QTest::newRow("letters typed between an emoji and its selector")
            << u"\u2764\uFE0F"_qs << Steps{caretAt(1), type(u"ab"_qs)} << u"\u2764ab\uFE0F"_qs
            << none;
        QTest::newRow("the emoji before a selector deleted with Backspace")
            << u"\u2764\uFE0Fx"_qs << Steps{caretAt(1), key(Qt::Key_Backspace)} << u"\uFE0Fx"_qs
            << none;
        QTest::newRow("the emoji before a selector deleted, then Undo")
            << u"\u2764\uFE0Fx"_qs << Steps{caretAt(1), key(Qt::Key_Backspace), undo()}
            << u"\u2764\uFE0Fx"_qs << none;
        QTest::newRow("the letter between an emoji and a selector deleted")
            << u"\u2764a\uFE0F"_qs << Steps{caretAt(2), key(Qt::Key_Backspace)}
            << u"\u2764\uFE0F"_qs << none;
        QTest::newRow("an emoji cut from before its selector")
            << u"\u2764\uFE0F"_qs << Steps{caretAt(1, 0), keys(QKeySequence::Cut)} << u"\uFE0F"_qs
            << u"\u2764"_qs;
        QTest::newRow("an ideograph pasted before an ideographic selector")
            << u(U"\U000E0100")
            << Steps{clipboardHolds(u"\u845B"_qs), caretAt(0), keys(QKeySequence::Paste)}
            << u(U"\u845B\U000E0100") << none;
        QTest::newRow("an input method sets the caret inside a surrogate pair, then Backspace")
            << u(U"x\U000E0041y") << Steps{imSelects(2, 0), key(Qt::Key_Backspace)} << u"xy"_qs
            << none;
        QTest::newRow("an input method selects from inside a surrogate pair, then Delete")
            << u(U"x\U0001F642y") << Steps{imSelects(2, 2), key(Qt::Key_Delete)} << u"x"_qs << none;
        QTest::newRow("Shift+Return breaks the line with a line feed")
            << u"ab"_qs << Steps{caretAt(1), key(Qt::Key_Return, Qt::ShiftModifier)} << u"a\nb"_qs
            << none;
        QTest::newRow("a literal white square typed stays a white square")
            << u"a\u200Bb"_qs << Steps{caretAt(3), type(u"\u25A1"_qs), undo(), redo()}
            << u"a\u200Bb\u25A1"_qs << none;
        QTest::newRow("a word typed is taken back with one Undo")
            << u"\u200B"_qs << Steps{caretAt(1), type(u"word"_qs), undo()} << u"\u200B"_qs << none;
        QTest::newRow("Redo after a new edit has nothing to redo")
            << u"a\u200B"_qs << Steps{caretAt(2), type(u"b"_qs), undo(), type(u"c"_qs), redo()}
            << u"a\u200Bc"_qs << none;
        QTest::newRow("typing over a selection that holds marks, then Undo")
            << u"1\u202E2\u202C3"_qs << Steps{caretAt(4, 1), type(u"x"_qs), undo()}
            << u"1\u202E2\u202C3"_qs << none;
        QTest::newRow("copying a selection around marks carries them")
            << u(U"x\U000E0041\r\u202Ey") << Steps{caretAt(5, 1), keys(QKeySequence::Copy)}
            << u(U"x\U000E0041\r\u202Ey") << u(U"\U000E0041\r\u202E");
    }
    void everyEditKeepsTheTextExact() {
        QFETCH(QString, initial);
        QFETCH(Steps, steps);
        QFETCH(QString, exact);
        QFETCH(QString, clipboard);
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText(initial.toStdString());
        for (const Step& step : steps) {
            step(editor);
        }
        QCOMPARE(QString::fromStdString(editor.exactText()), exact);
        // The document shows the exact text, mark for mark, and holds nothing hidden.
        QCOMPARE(shownText(editor), ExactTextEdit::shown(exact));
        QVERIFY(!holdsInvisibleCharacters(shownText(editor)));
        if (!clipboard.isNull()) {
            QCOMPARE(QApplication::clipboard()->text(), clipboard);
        }
    }

    // Every call of assistive technology, checked against the exact text: what it reads,
    // copies or cuts is the exact text, what it writes is kept exactly, and each call is one
    // step of the history (or none, when it changes nothing).
    void assistiveTechnologyKeepsTheTextExact_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("clipboard");  // after the steps; null when not looked at
        QTest::addColumn<int>("undos");          // Undo steps back to the initial text
        const QString none;
        const QString breaks = u"1\r2\r\n3\u20294\uFDD05\uFDD1"_qs;
        QTest::newRow("copyText across a mark and a CRLF")
            << u"a\u200B\r\nb"_qs << Steps{atCopyText(0, 5)} << u"a\u200B\r\nb"_qs
            << u"a\u200B\r\nb"_qs << 0;
        QTest::newRow("cutText of a mark")
            << u"a\u200Bb"_qs << Steps{atCutText(1, 2)} << u"ab"_qs << u"\u200B"_qs << 1;
        QTest::newRow("deleteText of a tag character")
            << u(U"x\U000E0041y") << Steps{atDeleteText(1, 3)} << u"xy"_qs << none << 1;
        QTest::newRow("insertText of CR, CRLF, U+2029, U+FDD0 and U+FDD1")
            << u"[]"_qs << Steps{atInsertText(1, breaks)} << "[" + breaks + "]" << none << 1;
        QTest::newRow("pasteText of CR, CRLF, U+2029, U+FDD0 and U+FDD1")
            << u"[]"_qs << Steps{clipboardHolds(breaks), atPasteText(1)} << "[" + breaks + "]"
            << breaks << 1;
        QTest::newRow("the text read, a letter added, set back")
            << u(U"a\u200B\r\nb\u2029c\uFDD0\U000E0041")
            << Steps{atWritesBackWhatItReadWith(u"Z"_qs)}
            << u(U"a\u200B\r\nb\u2029c\uFDD0\U000E0041Z") << none << 1;
        QTest::newRow("the text read and set back as it was")
            << u"a\u200B\rb"_qs << Steps{atWritesBackWhatItReadWith(QString())} << u"a\u200B\rb"_qs
            << none << 0;
        QTest::newRow("setTextContents of a new text, one step")
            << u"old\u200B"_qs << Steps{atSetTextContents(u"new \u2067text"_qs)}
            << u"new \u2067text"_qs << none << 1;
        QTest::newRow("replaceText of a mark by the glyph that shows it")
            << u"a\u200Bb"_qs << Steps{atReplaceText(1, 2, u"\u25A1"_qs)} << u"a\u25A1b"_qs << none
            << 1;
        QTest::newRow("the value set whole") << u"old"_qs << Steps{atSetsTheValue(u"x\r\u2028y"_qs)}
                                             << u"x\r\u2028y"_qs << none << 1;
        QTest::newRow("insertText inside a surrogate pair: after the pair")
            << u(U"x\U000E0041y") << Steps{atInsertText(2, u"Z"_qs)} << u(U"x\U000E0041Zy") << none
            << 1;
        QTest::newRow("deleteText of half a surrogate pair: the whole pair")
            << u(U"x\U000E0041y") << Steps{atDeleteText(2, 4)} << u"x"_qs << none << 1;
        QTest::newRow("replaceText from inside a surrogate pair: the whole pair")
            << u(U"x\U000E0041y") << Steps{atReplaceText(2, 3, u"Z"_qs)} << u"xZy"_qs << none << 1;
        // A client that counts in code points names places inside surrogate pairs: a caret or a
        // selection set there, then a key, must not leave half a character to be saved.
        QTest::newRow("the caret set inside a surrogate pair, then Backspace")
            << u(U"x\U000E0041y") << Steps{atSetCaret(2), key(Qt::Key_Backspace)} << u"xy"_qs
            << none << 1;
        QTest::newRow("the caret set inside a surrogate pair, then Return")
            << u(U"x\U0001F642y") << Steps{atSetCaret(2), key(Qt::Key_Return)}
            << u(U"x\U0001F642\ny") << none << 1;
        QTest::newRow("a selection set from inside a surrogate pair, then Delete")
            << u(U"x\U000E0041y") << Steps{atSetSelection(2, 4), key(Qt::Key_Delete)} << u"x"_qs
            << none << 1;
        QTest::newRow("a selection set to inside a surrogate pair, then Cut")
            << u(U"x\U000E0041y") << Steps{atSetSelection(0, 2), keys(QKeySequence::Cut)} << u"y"_qs
            << u(U"x\U000E0041") << 1;
        QTest::newRow("selectors inserted after an emoji: the second is a mark")
            << u"\u2764"_qs << Steps{atInsertText(1, u"\uFE0F\uFE0F"_qs)}
            << u"\u2764\uFE0F\uFE0F"_qs << none << 1;
    }
    void assistiveTechnologyKeepsTheTextExact() {
        QFETCH(QString, initial);
        QFETCH(Steps, steps);
        QFETCH(QString, exact);
        QFETCH(QString, clipboard);
        QFETCH(int, undos);
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText(initial.toStdString());
        for (const Step& step : steps) {
            step(editor);
        }
        QCOMPARE(QString::fromStdString(editor.exactText()), exact);
        QCOMPARE(shownText(editor), ExactTextEdit::shown(exact));
        // What assistive technology reads is the exact text, in the editor's positions.
        QCOMPARE(readable(editor)->characterCount(), int(exact.size()));
        QCOMPARE(readable(editor)->text(0, readable(editor)->characterCount()), exact);
        QCOMPARE(QAccessible::queryAccessibleInterface(&editor)->text(QAccessible::Value), exact);
        if (!clipboard.isNull()) {
            QCOMPARE(QApplication::clipboard()->text(), clipboard);
        }
        for (int i = 0; i < undos; ++i) {
            editor.undo();
        }
        QCOMPARE(QString::fromStdString(editor.exactText()), initial);
        QVERIFY(!editor.isUndoAvailable());
    }

    // A screen reader reads the exact text; what a mark stands for is the editor's description
    // while the caret is on it.
    void assistiveTechnologyLearnsWhatAMarkStandsFor() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor));
        editor.setExactText("a\u200Bb");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().editable && accessible->state().multiLine);
        readable(editor)->setCursorPosition(1);
        QCOMPARE(editor.textCursor().position(), 1);
        QCOMPARE(accessible->text(QAccessible::Description),
                 QStringLiteral("U+200B ZERO WIDTH SPACE"));
        int start = 0;
        int end = 0;
        QCOMPARE(readable(editor)->textAtOffset(1, QAccessible::CharBoundary, &start, &end),
                 u"\u200B"_qs);
        QCOMPARE(std::pair(start, end), std::pair(1, 2));
        QCOMPARE(readable(editor)->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
                 u"a\u200Bb"_qs);
        QCOMPARE(readable(editor)->textBeforeOffset(2, QAccessible::CharBoundary, &start, &end),
                 u"\u200B"_qs);
        QCOMPARE(readable(editor)->textAfterOffset(0, QAccessible::CharBoundary, &start, &end),
                 u"\u200B"_qs);
        QCOMPARE(readable(editor)->textBeforeOffset(0, QAccessible::CharBoundary, &start, &end),
                 QString());
        QCOMPARE(std::pair(start, end), std::pair(0, 0));
        editor.setReadOnly(true);
        QVERIFY(accessible->state().readOnly && !accessible->state().editable);
        writable(editor)->insertText(0, u"x"_qs);
        QCOMPARE(editor.exactText(), std::string("a\u200Bb"));
    }

    // A key pressed with Alt, Ctrl or Meta is a command, whatever text the platform gives it;
    // AltGr, on the keyboards that need it for their characters, still types.
    void onlyTypingKeysType_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("exact");
        const auto altShift = Qt::AltModifier | Qt::ShiftModifier;
        QTest::newRow("Alt+Shift+U pressed twice")
            << Steps{press(Qt::Key_U, altShift, u"U"_qs, 1), press(Qt::Key_U, altShift, u"U"_qs)}
            << QString();
        QTest::newRow("Alt+Shift+U held down")
            << Steps{press(Qt::Key_U, altShift, u"U"_qs, 31)} << QString();
        QTest::newRow("Alt+E") << Steps{press(Qt::Key_E, Qt::AltModifier, u"e"_qs)} << QString();
        QTest::newRow("Meta+U") << Steps{press(Qt::Key_U, Qt::MetaModifier, u"u"_qs)} << QString();
        QTest::newRow("Ctrl+Shift+U")
            << Steps{press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, u"U"_qs)}
            << QString();
        QTest::newRow("Meta+Shift+U, AltGr held too")
            << Steps{press(Qt::Key_U,
                           Qt::MetaModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier, u"U"_qs)}
            << QString();
        QTest::newRow("AltGr+Q types @ (AltGr reported as the group switch)")
            << Steps{press(Qt::Key_At, Qt::GroupSwitchModifier, u"@"_qs)} << u"@"_qs;
        QTest::newRow("AltGr+Shift+B types a right single quote (group switch)")
            << Steps{press(Qt::Key_B, Qt::GroupSwitchModifier | Qt::ShiftModifier, u"\u2019"_qs)}
            << u"\u2019"_qs;
        QTest::newRow("AltGr+E types \u20AC (AltGr reported as Ctrl+Alt)")
            << Steps{press(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, u"\u20AC"_qs)}
            << u"\u20AC"_qs;
        QTest::newRow("Shift+U and a keypad digit type")
            << Steps{press(Qt::Key_U, Qt::ShiftModifier, u"U"_qs),
                     press(Qt::Key_5, Qt::KeypadModifier, u"5"_qs)}
            << u"U5"_qs;
    }
    void onlyTypingKeysType() {
        QFETCH(Steps, steps);
        QFETCH(QString, exact);
        ExactTextEdit editor;
        QVERIFY(exposed(editor));
        for (const Step& step : steps) {
            step(editor);
        }
        QCOMPARE(QString::fromStdString(editor.exactText()), exact);
        QCOMPARE(shownText(editor), exact);
    }

    void everyEditIsReported() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor));
        editor.setExactText("a\u202Eb");
        QSignalSpy changes(&editor, &ExactTextEdit::exactTextChanged);
        QSignalSpy undoable(&editor, &QPlainTextEdit::undoAvailable);
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, QStringLiteral("c"));
        editor.insertPlainText(u"x\u200By"_qs);
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(changes.count(), 3);
        QCOMPARE(undoable.count(), 1);
        QVERIFY(editor.isUndoAvailable());
        QVERIFY(editor.isRedoAvailable());
    }

    void theContextMenusUndoTakesBackTheExactEdit() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor));
        editor.setExactText("a\u200Bb");
        editor.moveCursor(QTextCursor::Start);
        QTest::keyClick(&editor, Qt::Key_Right);
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(editor.exactText(), std::string("ab"));
        QMenu* menu = openMenu(editor, editor.cursorRect().center());
        auto* undoAction = menu->findChild<QAction*>(QStringLiteral("edit-undo"));
        QVERIFY(undoAction != nullptr);
        QVERIFY(undoAction->isEnabled());
        undoAction->trigger();
        QCOMPARE(editor.exactText(), std::string("a\u200Bb"));
        menu->close();
    }

    // Every way to Undo either takes back the edit of the exact text or changes nothing: none
    // replays the document's marks into the text.
    void everyWayToUndoKeepsTheTextExact_data() {
        QTest::addColumn<Steps>("undoing");
        QTest::addColumn<bool>("takesBack");
        QTest::newRow("Ctrl+Z") << Steps{undo()} << true;
        QTest::newRow("the menu's Undo") << Steps{[](ExactTextEdit& editor) {
            QMenu* menu = openMenu(editor, editor.cursorRect().center());
            menu->findChild<QAction*>(QStringLiteral("edit-undo"))->trigger();
            menu->close();
        }} << true;
        QTest::newRow("a call by name")
            << Steps{[](ExactTextEdit& editor) { QMetaObject::invokeMethod(&editor, "undo"); }}
            << true;
        QTest::newRow("a call through the base class")
            << Steps{[](ExactTextEdit& editor) { static_cast<QPlainTextEdit&>(editor).undo(); }}
            << false;
        QTest::newRow("the document's own")
            << Steps{[](ExactTextEdit& editor) { editor.document()->undo(); }} << false;
    }
    void everyWayToUndoKeepsTheTextExact() {
        QFETCH(Steps, undoing);
        QFETCH(bool, takesBack);
        ExactTextEdit editor;
        QVERIFY(exposed(editor));
        editor.setExactText("a\u200Bb\u202Ec");
        editor.setTextCursor(cursorAt(editor, 1));
        QTest::keyClick(&editor, Qt::Key_Delete);
        for (const Step& step : undoing) {
            step(editor);
        }
        const QString exact = takesBack ? u"a\u200Bb\u202Ec"_qs : u"ab\u202Ec"_qs;
        QCOMPARE(QString::fromStdString(editor.exactText()), exact);
        QCOMPARE(shownText(editor), ExactTextEdit::shown(exact));
    }

    void aRightToLeftOverrideReordersNothingOnScreen() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText("abc\u202Edef");
        QTextCursor cursor(editor.document());
        int previous = -1;
        for (int position = 0; position <= 7; ++position) {
            cursor.setPosition(position);
            const int x = editor.cursorRect(cursor).x();
            QVERIFY2(x > previous, qPrintable(QStringLiteral("position %1").arg(position)));
            previous = x;
        }
    }

    // The lines in view are laid out before they are painted: otherwise each wrapped line grows
    // the document while the first frame is drawn, and the scroll bar moves and paints again.
    void paintingLeavesTheScrollRangeAsItWas_data() {
        QTest::addColumn<bool>("narrowedAfterLoading");
        QTest::newRow("text loaded into a shown editor") << false;
        QTest::newRow("editor narrowed after loading") << true;
    }
    void paintingLeavesTheScrollRangeAsItWas() {
        QFETCH(bool, narrowedAfterLoading);
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(narrowedAfterLoading ? 900 : 300, 200)));
        const std::string line =
            "The quarterly figures were reviewed by the team before the handoff today.\n";
        std::string text;
        for (int i = 0; i < 200; ++i) {
            text += line;
        }
        editor.setExactText(text);
        if (narrowedAfterLoading) {
            editor.resize(300, 200);
        }
        QScrollBar* bar = editor.verticalScrollBar();
        const int before = bar->maximum();
        editor.viewport()->repaint();
        QCOMPARE(bar->maximum(), before);
    }

    void aLoadedTextShowsItsScrollBarAtOnce() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(300, 200)));
        const int fullWidth = editor.viewport()->width();
        editor.setExactText(std::string(200, '\n'));
        QVERIFY(editor.verticalScrollBar()->isVisible());
        QVERIFY(editor.viewport()->width() < fullWidth);
    }

    // A mark is shaded; a character of the text that looks like one is not.
    void onlyMarksAreShaded_data() {
        QTest::addColumn<QString>("exact");
        QTest::addColumn<bool>("shaded");
        QTest::newRow("a zero-width space") << u"ab\u200Bcd"_qs << true;
        QTest::newRow("a control character") << u"ab\u0001cd"_qs << true;
        QTest::newRow("a literal white square") << u"ab\u25A1cd"_qs << false;
        QTest::newRow("a literal control picture") << u"ab\u2401cd"_qs << false;
        QTest::newRow("a literal private-use character") << u(U"ab\U000F0000cd") << false;
        QTest::newRow("a second emoji selector") << u"\u2764\uFE0F\uFE0F"_qs << true;
        QTest::newRow("an emoji with its selector") << u"\u2764\uFE0F"_qs << false;
    }
    void onlyMarksAreShaded() {
        QFETCH(QString, exact);
        QFETCH(bool, shaded);
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(300, 100)));
        editor.setExactText(exact.toStdString());
        QCOMPARE(pixelsOf(editor, kShade) > 0, shaded);
        // Typed rather than loaded, the same holds.
        editor.setExactText("");
        editor.insertPlainText(exact);
        QCOMPARE(QString::fromStdString(editor.exactText()), exact);
        QCOMPARE(pixelsOf(editor, kShade) > 0, shaded);
    }

    // A selector is a mark or itself by the character before it: an edit there shades it, or
    // stops shading it.
    void anEditBesideASelectorShadesItOrNot() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(300, 100)));
        editor.setExactText("\u2764\uFE0F");
        editor.moveCursor(QTextCursor::End);
        QCOMPARE(pixelsOf(editor, kShade), 0);
        editor.setTextCursor(cursorAt(editor, 1));
        type(u"a"_qs)(editor);
        editor.moveCursor(QTextCursor::End);
        QVERIFY(pixelsOf(editor, kShade) > 0);
        editor.setTextCursor(cursorAt(editor, 2));
        QTest::keyClick(&editor, Qt::Key_Backspace);
        editor.moveCursor(QTextCursor::End);
        QCOMPARE(pixelsOf(editor, kShade), 0);
    }

    void aLiteralSquareBesideAMarkIsNotShaded() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(300, 100)));
        editor.setExactText("\u200B x");
        editor.moveCursor(QTextCursor::End);  // the caret covers no shading
        const int oneMark = pixelsOf(editor, kShade);
        QVERIFY(oneMark > 0);
        editor.setExactText("\u200B \u25A1");
        editor.moveCursor(QTextCursor::End);
        QCOMPARE(pixelsOf(editor, kShade), oneMark);
        type(u"\u25A1"_qs)(editor);
        QCOMPARE(pixelsOf(editor, kShade), oneMark);
    }

    void aMarkNamesWhatItStandsFor_data() {
        QTest::addColumn<uint>("character");
        QTest::addColumn<QString>("name");
        QTest::newRow("zero width space") << 0x200BU << "U+200B ZERO WIDTH SPACE";
        QTest::newRow("override") << 0x202EU << "U+202E RIGHT-TO-LEFT OVERRIDE";
        QTest::newRow("tag") << 0xE0041U << "U+E0041 TAG LATIN CAPITAL LETTER A";
        QTest::newRow("carriage return") << 0x000DU << "U+000D <control-000D>";
        QTest::newRow("noncharacter") << 0xFDD0U << "U+FDD0 <noncharacter-FDD0>";
        QTest::newRow("variation selector") << 0xE0100U << "U+E0100 VARIATION SELECTOR-17";
        QTest::newRow("filler") << 0x3164U << "U+3164 HANGUL FILLER";
        QTest::newRow("line separator") << 0x2028U << "U+2028 LINE SEPARATOR";
        QTest::newRow("unassigned") << 0x2065U << "U+2065 <unassigned-2065>";
    }
    void aMarkNamesWhatItStandsFor() {
        QFETCH(uint, character);
        QFETCH(QString, name);
        QCOMPARE(ExactTextEdit::markName(char32_t(character)), name);
    }

    void theMarkUnderThePointerIsNamedInATooltip() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText("ab\u200Bcd \u25A1");
        QCOMPARE(tooltipAt(editor, pointOf(editor, 2)), QStringLiteral("U+200B ZERO WIDTH SPACE"));
        QCOMPARE(tooltipAt(editor, pointOf(editor, 0)), QString());
        QCOMPARE(tooltipAt(editor, pointOf(editor, 6)), QString());  // a literal square
    }

    void theMarkAtTheCaretIsTheAccessibleDescription() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor));
        editor.setExactText("a\u200Bb\u25A1");
        editor.setTextCursor(cursorAt(editor, 1));
        QCOMPARE(description(editor), QStringLiteral("U+200B ZERO WIDTH SPACE"));
        editor.setTextCursor(cursorAt(editor, 2));
        QCOMPARE(description(editor), QString());
        editor.setTextCursor(cursorAt(editor, 3));  // a literal square names nothing
        QCOMPARE(description(editor), QString());
        // A selector is named where it is a mark, and only there.
        editor.setExactText("\u2764\uFE0F\uFE0F");
        editor.setTextCursor(cursorAt(editor, 1));
        QCOMPARE(description(editor), QString());
        editor.setTextCursor(cursorAt(editor, 2));
        QCOMPARE(description(editor), QStringLiteral("U+FE0F VARIATION SELECTOR-16"));
    }

    // ---- Findings -------------------------------------------------------------------------

    void findingsAreMappedToTheEditorsPositions() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QSignalSpy found(&editor, &ExactTextEdit::findingsChanged);
        // Before the secret: two- and four-byte characters, and a hidden one.
        editor.setExactText("\u00E9\U0001F642\u200B SECRET KEY");
        QVERIFY(found.wait());
        QCOMPARE(editor.findings().size(), std::size_t(2));
        QCOMPARE(editor.findings()[0],
                 (ExactTextEdit::Span{5, 11, "github-token", Confidence::high}));
        QCOMPARE(editor.findings()[1],
                 (ExactTextEdit::Span{12, 15, "private-key", Confidence::high}));
    }

    void aFindingIsUnderlinedAndNamed() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText("token: SECRET\u200B");
        QTRY_COMPARE(editor.findings().size(), std::size_t(1));
        QTRY_VERIFY(pixelsOf(editor, kUnderline) > 0);
        QCOMPARE(tooltipAt(editor, pointOf(editor, 8)),
                 QStringLiteral("Looks like a GitHub token"));

        editor.setTextCursor(cursorAt(editor, 7));
        QCOMPARE(description(editor), QStringLiteral("Looks like a GitHub token"));
        editor.setTextCursor(cursorAt(editor, 13));  // past it, on a mark
        QCOMPARE(description(editor), QStringLiteral("U+200B ZERO WIDTH SPACE"));

        editor.setExactText("nothing to see");
        QTRY_VERIFY(editor.findings().empty());
        QTRY_COMPARE(pixelsOf(editor, kUnderline), 0);
    }

    // A kind with several schemes is named by the scheme found, in the tooltip and to a screen
    // reader alike.
    void aFindingIsNamedByItsScheme() {
        ExactTextEdit editor;
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText("SSN 536-90-4521 on file");
        QTRY_COMPARE(editor.findings().size(), std::size_t(1));
        const QString words = QStringLiteral("Looks like a US social security number");
        QCOMPARE(tooltipAt(editor, pointOf(editor, 6)), words);
        editor.setTextCursor(cursorAt(editor, 6));
        QCOMPARE(description(editor), words);
    }

    void findingsFollowEditsAtOnce() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor));
        editor.setExactText("a SECRET b KEY");
        QTRY_COMPARE(editor.findings().size(), std::size_t(2));
        // Typed before them, they move along before the detector runs again.
        editor.setTextCursor(cursorAt(editor, 0));
        QTest::keyClicks(&editor, QStringLiteral("xy"));
        QCOMPARE(editor.findings()[0].start, 4);
        QCOMPARE(editor.findings()[1].start, 13);
        // Deleted, one stops being marked at once.
        editor.setTextCursor(cursorAt(editor, 10, 4));
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(editor.findings().size(), std::size_t(1));
        QCOMPARE(editor.findings()[0].kind, std::string_view("private-key"));
        QTRY_COMPARE(editor.findings()[0].start, 7);
    }

    void redactReplacesOneFindingAsOneEdit() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText("a SECRET b KEY");
        QTRY_COMPARE(editor.findings().size(), std::size_t(2));
        QMenu* menu = openMenu(editor, pointOf(editor, 3));
        QAction* redact = actionNamed(*menu, editor_texts::redact);
        QVERIFY(redact != nullptr);
        QVERIFY(actionNamed(*menu, editor_texts::redactAll) != nullptr);
        redact->trigger();
        menu->close();
        QCOMPARE(editor.exactText(), std::string("a [redacted: github-token] b KEY"));
        QCOMPARE(editor.findings().size(), std::size_t(1));  // stops being marked at once
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.exactText(), std::string("a SECRET b KEY"));
    }

    void redactAllReplacesEveryFindingAsOneEdit() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor, QSize(400, 200)));
        editor.setExactText("\u200BSECRET, KEY and SECRET");
        QTRY_COMPARE(editor.findings().size(), std::size_t(3));
        // Anywhere in the text, off any finding, only "Redact all findings" is offered.
        QMenu* menu = openMenu(editor, pointOf(editor, 12));
        QCOMPARE(actionNamed(*menu, editor_texts::redact), nullptr);
        actionNamed(*menu, editor_texts::redactAll)->trigger();
        menu->close();
        QCOMPARE(editor.exactText(),
                 std::string("\u200B[redacted: github-token], [redacted: private-key] and "
                             "[redacted: github-token]"));
        QVERIFY(editor.findings().empty());
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.exactText(), std::string("\u200BSECRET, KEY and SECRET"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.exactText(),
                 std::string("\u200B[redacted: github-token], [redacted: private-key] and "
                             "[redacted: github-token]"));
    }

    // A list of thousands of addresses is redacted in one replacement: one per finding would
    // reflow the document each time and hold the window for minutes.
    void redactAllOfThousandsIsOneChange() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor));
        std::string text;
        std::string redacted;
        for (int i = 0; i < 5000; ++i) {
            text += "\u200BKEY, ";
            redacted += "\u200B[redacted: private-key], ";
        }
        editor.setExactText(text);
        QTRY_COMPARE(editor.findings().size(), std::size_t(5000));
        QSignalSpy changes(&editor, &ExactTextEdit::exactTextChanged);
        editor.redactAll();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(editor.exactText(), redacted);
        editor.undo();
        QCOMPARE(editor.exactText(), text);
    }

    void withoutFindingsTheMenuOffersNoRedaction() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor));
        editor.setExactText("plain words");
        QMenu* menu = openMenu(editor, pointOf(editor, 2));
        QCOMPARE(actionNamed(*menu, editor_texts::redact), nullptr);
        QCOMPARE(actionNamed(*menu, editor_texts::redactAll), nullptr);
        menu->close();
    }

    void f8SelectsFindingAfterFinding() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor));
        editor.setExactText("a SECRET b KEY c");
        QTRY_COMPARE(editor.findings().size(), std::size_t(2));
        editor.setTextCursor(cursorAt(editor, 0));
        const std::vector<std::tuple<Qt::KeyboardModifiers, int, int>> moves = {
            {Qt::NoModifier, 2, 8},      {Qt::NoModifier, 11, 14},  {Qt::NoModifier, 2, 8},
            {Qt::ShiftModifier, 11, 14}, {Qt::ShiftModifier, 2, 8},
        };
        for (const auto& [modifiers, start, end] : moves) {
            QTest::keyClick(&editor, Qt::Key_F8, modifiers);
            QCOMPARE(editor.textCursor().selectionStart(), start);
            QCOMPARE(editor.textCursor().selectionEnd(), end);
            QCOMPARE(editor.textCursor().position(), start);  // what the description names
        }
        QCOMPARE(editor.exactText(), std::string("a SECRET b KEY c"));  // F8 types nothing
    }

    // A screen reader speaks a description when it is sent: moving on to a finding of the same
    // kind, the same words are sent again.
    void f8SaysWhatEachFindingLooksLike() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor));
        editor.setExactText("SECRET, SECRET and KEY");
        QTRY_COMPARE(editor.findings().size(), std::size_t(3));
        editor.setTextCursor(cursorAt(editor, 0));
        sentEvents().clear();
        // As when a screen reader listens: the toolkit hands events on only then.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform != nullptr);
        platform->setActive(true);
        const auto previous = QAccessible::installUpdateHandler(recordEvent);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&editor, Qt::Key_F8);
        }
        QAccessible::installUpdateHandler(previous);
        platform->setActive(false);
        std::vector<QString> said;
        for (const auto& [type, description] : sentEvents()) {
            if (type == QAccessible::DescriptionChanged) {
                said.push_back(description);
            }
        }
        const std::vector<QString> expected = {
            QStringLiteral("Looks like a GitHub token"),
            QStringLiteral("Looks like a private key"),
            QStringLiteral("Looks like a GitHub token"),
        };
        QCOMPARE(said, expected);
    }

    // ---- The count of findings ----------------------------------------------------------

    void theCountSaysHowManyFindingsThereAre_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");  // null for none shown
        QTest::newRow("none") << u"nothing here"_qs << QString();
        QTest::newRow("one") << u"a SECRET"_qs << u"1 finding"_qs;
        QTest::newRow("three") << u"SECRET KEY SECRET"_qs << u"3 findings"_qs;
    }
    void theCountSaysHowManyFindingsThereAre() {
        QFETCH(QString, text);
        QFETCH(QString, count);
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor, QSize(300, 150)));
        auto* button = editor.findChild<QToolButton*>(QStringLiteral("findingCount"));
        QVERIFY(button != nullptr);
        editor.setExactText("KEY");  // a count from before the text was set
        QTRY_VERIFY(button->isVisible());
        editor.setExactText(text.toStdString());
        QVERIFY(button->isHidden());  // nothing stale while the new text is looked through
        if (count.isNull()) {
            QTest::qWait(200);  // the detector would have run
            QVERIFY(button->isHidden());
            QCOMPARE(editor.viewport()->geometry().bottom(), editor.contentsRect().bottom());
            return;
        }
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), count);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), count);
        // In the lower right corner, beside the lines rather than over them.
        QVERIFY(!button->geometry().intersects(editor.viewport()->geometry()));
        QVERIFY(button->geometry().bottom() <= editor.rect().bottom());
        QVERIFY(button->geometry().right() >= editor.viewport()->geometry().right() - 1);
    }

    // The count takes a strip from the bottom of the view when it first shows: the line being
    // typed there stays in sight, and a view scrolled away from the caret stays where it is.
    void theCountLeavesTheLineBeingTypedInSight_data() {
        QTest::addColumn<bool>("caretInView");
        QTest::newRow("typing on the last line in view") << true;
        QTest::newRow("the caret scrolled out of view") << false;
    }
    void theCountLeavesTheLineBeingTypedInSight() {
        QFETCH(bool, caretInView);
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor, QSize(300, 150)));
        editor.setExactText(QString(u"line\n"_qs).repeated(40).toStdString());
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, u"KEY"_qs);  // a finding: the count shows once it is found
        if (!caretInView) {
            editor.verticalScrollBar()->setValue(0);
        }
        const int scrolled = editor.verticalScrollBar()->value();
        auto* button = editor.findChild<QToolButton*>(QStringLiteral("findingCount"));
        QTRY_VERIFY(button->isVisible());
        if (caretInView) {
            QVERIFY(editor.viewport()->rect().contains(editor.cursorRect()));
        } else {
            QCOMPARE(editor.verticalScrollBar()->value(), scrolled);
        }
    }

    void clickingTheCountSelectsTheNextFinding() {
        ExactTextEdit editor(nullptr, fakeDetector);
        QVERIFY(exposed(editor, QSize(300, 150)));
        editor.setExactText("a SECRET b KEY c");
        auto* button = editor.findChild<QToolButton*>(QStringLiteral("findingCount"));
        QTRY_VERIFY(button->isVisible());
        editor.setTextCursor(cursorAt(editor, 9));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(editor.textCursor().selectionStart(), 11);
        QCOMPARE(editor.textCursor().selectionEnd(), 14);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(editor.textCursor().selectionStart(), 2);
        // Assistive technology presses it as a button.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(access->role(), QAccessible::Button);
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(editor.textCursor().selectionStart(), 11);
        // Redacted away, the count goes.
        editor.redactAll();
        QVERIFY(button->isHidden());
    }

    // ---- How findings are drawn ---------------------------------------------------------

    void findingLinesStandOutFromThePaper_data() {
        QTest::addColumn<double>("onPaper");
        QTest::addColumn<double>("onWhite");
        QTest::newRow("high") << contrast(palette::findingHigh, palette::paper)
                              << contrast(palette::findingHigh, {1, 1, 1});
        QTest::newRow("possible") << contrast(palette::findingPossible, palette::paper)
                                  << contrast(palette::findingPossible, {1, 1, 1});
    }
    void findingLinesStandOutFromThePaper() {
        QFETCH(double, onPaper);
        QFETCH(double, onWhite);
        QVERIFY2(onPaper >= 3.0, qPrintable(QString::number(onPaper)));
        QVERIFY2(onWhite >= 3.0, qPrintable(QString::number(onWhite)));
    }

    void highFindingsAreSolidAndPossibleOnesDotted_data() {
        QTest::addColumn<Confidence>("confidence");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("solid");
        QTest::newRow("high") << Confidence::high << kUnderline << true;
        QTest::newRow("possible") << Confidence::possible << kDotted << false;
    }
    void highFindingsAreSolidAndPossibleOnesDotted() {
        QFETCH(Confidence, confidence);
        QFETCH(QColor, color);
        QFETCH(bool, solid);
        ExactTextEdit editor(nullptr, firstWord(confidence));
        QVERIFY(exposed(editor, QSize(300, 100)));
        editor.setExactText("SECRETSECRET and more");  // nothing below the baseline
        QTRY_COMPARE(editor.findings().size(), std::size_t(1));
        const QColor other = confidence == Confidence::high ? kDotted : kUnderline;
        QTRY_VERIFY(pixelsOf(editor, color) > 0);
        QCOMPARE(pixelsOf(editor, other), 0);
        const int runs = runsOf(editor.viewport()->grab().toImage(), color);
        QVERIFY2(solid ? runs == 1 : runs > 10, qPrintable(QString::number(runs)));
    }

    // The line under a finding leaves every pixel of its text's ink as it was, so that an
    // underscore or a descender reads as itself ("sk_live_", not "sk live ").
    void aFindingsLineLeavesItsTextsInkAsItWas_data() {
        QTest::addColumn<Confidence>("confidence");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("a key with underscores")
            << Confidence::high << u"sk_live_gjpqy_x9_ end\nÉtude"_qs << kUnderline;
        QTest::newRow("an address with descenders")
            << Confidence::possible << u"jo_py.gq@example.org end"_qs << kDotted;
    }
    void aFindingsLineLeavesItsTextsInkAsItWas() {
        QFETCH(Confidence, confidence);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        const auto render = [&](ExactTextEdit::Detector detector) {
            ExactTextEdit editor(nullptr, std::move(detector));
            editor.setCursorWidth(0);
            if (!exposed(editor, QSize(300, 100))) {
                return QImage();
            }
            editor.setExactText(text.toStdString());
            if (!QTest::qWaitFor([&] { return !editor.findings().empty(); }, 500)) {
                QCoreApplication::processEvents();
            }
            return editor.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage plain = render(nothingFound);
        const QImage flagged = render(firstWord(confidence));
        // The count's strip makes the flagged one's view shorter.
        QVERIFY(!flagged.isNull() && plain.width() == flagged.width());
        const QColor paper = plain.pixelColor(plain.width() - 1, plain.height() - 1);
        int ink = 0;
        int covered = 0;
        int lines = 0;
        for (int y = 0; y < flagged.height(); ++y) {
            for (int x = 0; x < flagged.width(); ++x) {
                ink += plain.pixelColor(x, y) != paper ? 1 : 0;
                covered += plain.pixelColor(x, y) != paper &&
                                   flagged.pixelColor(x, y) != plain.pixelColor(x, y)
                               ? 1
                               : 0;
                lines += flagged.pixelColor(x, y) == color ? 1 : 0;
            }
        }
        QVERIFY(ink > 0);
        QCOMPARE(covered, 0);
        QVERIFY(lines > 10);
    }

private:
    static QTextCursor cursorAt(ExactTextEdit& editor, int position, int anchor = -1) {
        QTextCursor cursor(editor.document());
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        return cursor;
    }
    // What assistive technology reads as the editor's description.
    static QString description(ExactTextEdit& editor) {
        return QAccessible::queryAccessibleInterface(&editor)->text(QAccessible::Description);
    }
    static QString tooltipAt(ExactTextEdit& editor, const QPoint& point) {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) {
            return QStringLiteral("an earlier tooltip stayed up");
        }
        QHelpEvent help(QEvent::ToolTip, point, editor.viewport()->mapToGlobal(point));
        QApplication::sendEvent(editor.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    static QMenu* openMenu(ExactTextEdit& editor, const QPoint& point) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                editor.viewport()->mapToGlobal(point));
        QApplication::sendEvent(editor.viewport(), &event);
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
            return nullptr;
        }
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QAction* actionNamed(QMenu& menu, const char* text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == QString::fromUtf8(text)) {
                return action;
            }
        }
        return nullptr;
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::ExactTextEditTest)
#include "exact_text_edit_test.moc"
