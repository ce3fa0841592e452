#include "ui/exact_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace tarven {

// The editors' exact text beside what they show.
class ExactTextEditTest : public QObject {
    Q_OBJECT

private:
    static QString shownText(const ExactTextEdit& editor) {
        return editor.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    }
    static bool holdsInvisibleCharacters(const QString& text) {
        for (const char32_t c : text.toUcs4()) {
            if (QChar::category(c) == QChar::Other_Format) {
                return true;
            }
        }
        return false;
    }

private slots:
    void hiddenCharactersShowAsMarksAndStayExact_data() {
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("shown");
        const QString wide = QString::fromUcs4(U"\U000F0000", 1);
        QTest::newRow("a hidden instruction in tag characters")
            << QString::fromUcs4(U"Summarize.\U000E0049\U000E0067\U000E006E")
            << "Summarize." + wide + wide + wide;
        QTest::newRow("a right-to-left override")
            << u"pay \u202Etxt.exe"_qs << u"pay \u25A1txt.exe"_qs;
        QTest::newRow("isolates and embeddings")
            << u"\u2066a\u2069\u202Ab\u202C"_qs << u"\u25A1a\u25A1\u25A1b\u25A1"_qs;
        QTest::newRow("zero-width characters, a byte-order mark and a soft hyphen")
            << u"a\u200Bb\u200Dc\uFEFFd\u00ADe\u2060f"_qs
            << u"a\u25A1b\u25A1c\u25A1d\u25A1e\u25A1f"_qs;
        QTest::newRow("control characters as their pictures")
            << u"a\r\nb\u001B\u007F\u0085"_qs << u"a\u240D\nb\u241B\u2421\u25A1"_qs;
        QTest::newRow("visible text as it is")
            << QString::fromUcs4(U"\u00E9t\u00E9 \u4E2D \U0001F642\tx\ny \u00A0z \u05D0\u05D1")
            << QString::fromUcs4(U"\u00E9t\u00E9 \u4E2D \U0001F642\tx\ny \u00A0z \u05D0\u05D1");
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

    void editsAroundMarksKeepTheHiddenCharacters() {
        ExactTextEdit editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QSignalSpy changes(&editor, &ExactTextEdit::exactTextChanged);
        editor.setExactText("a\u202Eb");
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, QStringLiteral("c"));
        QCOMPARE(editor.exactText(), std::string("a\u202Ebc"));
        editor.moveCursor(QTextCursor::Start);
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(editor.exactText(), std::string("\u202Ebc"));
        QTest::keyClick(&editor, Qt::Key_Right);  // past the mark
        QTest::keyClick(&editor, Qt::Key_Return);
        QCOMPARE(editor.exactText(), std::string("\u202E\nbc"));

        // Pasted hidden characters are kept and shown as marks at once.
        editor.moveCursor(QTextCursor::End);
        editor.insertPlainText(u"x\u200By\U000E0041"_qs);
        QCOMPARE(editor.exactText(), std::string("\u202E\nbcx\u200By\U000E0041"));
        QVERIFY(!holdsInvisibleCharacters(shownText(editor)));
        QCOMPARE(changes.count(), 4);  // one per edit

        // Copying carries the exact text.
        editor.selectAll();
        editor.copy();
        QCOMPARE(QApplication::clipboard()->text(),
                 u"\u202E\nbcx\u200By"_qs + QString::fromUcs4(U"\U000E0041"));

        // Replacing everything, as assistive technology does.
        editor.setPlainText(u"new \u2067text"_qs);
        QCOMPARE(editor.exactText(), std::string("new \u2067text"));
        QCOMPARE(shownText(editor), u"new \u25A1text"_qs);
    }

    void aRightToLeftOverrideReordersNothingOnScreen() {
        ExactTextEdit editor;
        editor.resize(400, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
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
};

}  // namespace tarven

QTEST_MAIN(tarven::ExactTextEditTest)
#include "exact_text_edit_test.moc"
