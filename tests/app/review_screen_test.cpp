#include "app/review_screen.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/app_texts.h"
#include "app/review_window.h"
#include "app/tarven_mobile_app.h"
#include "core/packet_store.h"
#include "platform/fakes/fake_platform.h"
#include "platform/qt/qt_main_queue.h"
#include "platform/qt/qt_scenes.h"
#include "support/qt_store_home.h"
#include "support/readability.h"
#include "support/review_fakes.h"

namespace tarven {

// The review window on the offscreen platform, with the real main queue and fake services.
class ReviewScreenTest : public QObject {
    Q_OBJECT

private:
    struct Harness : test::ReviewFakes {
        test::StoreHome home;
        std::unique_ptr<ReviewWindow> window;

        void open() {
            window = std::make_unique<ReviewWindow>(services());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            settle();
        }
        // Runs the queued re-render and lays the window out, as the event loop would.
        static void settle() {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        template <typename T>
        T* find(const char* name) const {
            return window->findChild<T*>(QString::fromLatin1(name));
        }
    };

    static void saveScreenshot(QWidget* window, const char* name) {
        const QString dir = QStringLiteral(TARVEN_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    }

private slots:
    void elementsInOrderWithTheirTexts() {
        Harness h;
        h.open();
        QVBoxLayout* column = h.window->screen().column();
        const QStringList expected{"markBadge",     "wordmark",  "tagline",      "heading",
                                   "explanation",   "editorBox", "buttonRow",    "destinationRow",
                                   "exactURLField", "status",    "actionButton", "actionButton",
                                   "actionButton",  "footnote"};
        QCOMPARE(column->count(), expected.size());
        for (int i = 0; i < column->count(); ++i) {
            QCOMPARE(column->itemAt(i)->widget()->objectName(), expected[i]);
        }
        const auto text = [&](const char* name) { return h.find<QLabel>(name)->text(); };
        QCOMPARE(text("wordmark"), QStringLiteral("TARVEN"));
        QCOMPARE(text("tagline"), QString::fromUtf8(app_texts::tagline));
        QCOMPARE(text("heading"), QString::fromUtf8(app_texts::heading));
        QCOMPARE(text("status"), QString::fromUtf8(app_texts::initialStatus));
        QCOMPARE(text("footnote"), QString::fromUtf8(app_texts::footnote));
        QCOMPARE(h.find<QWidget>("markBadge")->accessibleName(),
                 QString::fromUtf8(app_texts::markName));
        QCOMPARE(h.find<QLineEdit>("exactURLField")->placeholderText(),
                 QString::fromUtf8(app_texts::urlPlaceholder));
        QCOMPARE(h.window->windowTitle(), QStringLiteral("TARVEN"));

        QFont wordmark = h.find<QLabel>("wordmark")->font();
        QCOMPARE(wordmark.pixelSize(), 40);
        QCOMPARE(wordmark.weight(), QFont::Black);

        const auto* picker = h.find<QComboBox>("destinationPicker");
        const QStringList names{"ChatGPT", "Claude", "Grok", "Gemini", "Kimi", "Microsoft Copilot"};
        QCOMPARE(picker->count(), names.size());
        for (int i = 0; i < picker->count(); ++i) {
            QCOMPARE(picker->itemText(i), names[i]);
            QCOMPARE(picker->itemData(i).toInt(), i);
        }
        QCOMPARE(picker->currentIndex(), 0);
    }

    void actionButtonsOneLimeAllFullWidthAndOutlined() {
        Harness h;
        h.open();
        const auto frames = h.window->findChildren<QWidget*>(QStringLiteral("actionButton"));
        QCOMPARE(frames.size(), 3);
        const QStringList titles{"Share reviewed text", "Open official destination only",
                                 "Copy text and open destination"};
        const int columnWidth = h.window->screen().contentsRect().width() - 44;
        int lime = 0;
        for (int i = 0; i < frames.size(); ++i) {
            auto* button = frames[i]->findChild<QPushButton*>();
            QCOMPARE(button->text(), titles[i]);
            QVERIFY(button->styleSheet().contains(QStringLiteral("color: black")));
            const QColor tint = button->property("tint").value<QColor>();
            lime += tint.rgb() == qRgb(196, 244, 28) ? 1 : 0;
            QCOMPARE(tint.rgb(), i == 0 ? qRgb(196, 244, 28) : qRgb(244, 242, 237));
            QVERIFY(frames[i]->height() >= 50);
            QCOMPARE(frames[i]->width(), columnWidth);
            QVERIFY(button->isEnabled());
        }
        QCOMPARE(lime, 1);
        QVERIFY(h.find<QWidget>("editorBox")->height() >= 230 + 16);
        QCOMPARE(h.find<QWidget>("markBadge")->size(), QSize(78, 78));
    }

    void longStatusWrapsToItsFullHeight() {
        Harness h;
        h.open();
        auto* status = h.find<QLabel>("status");
        const int oneLine = status->height();
        h.window->contentView().store().write([](ReviewState& s) {
            s.status = std::string(40, 'x') + " " +
                       QString(QStringLiteral("a long platform error description "))
                           .repeated(12)
                           .toStdString();
        });
        Harness::settle();
        QVERIFY(status->wordWrap());
        QVERIFY(status->height() > 3 * oneLine);
        QVERIFY(status->height() >= status->heightForWidth(status->width()));
        auto* explanation = h.find<QLabel>("explanation");
        QVERIFY(explanation->height() >= explanation->heightForWidth(explanation->width()));
        // The column grew and scrolls instead of squeezing anything.
        h.window->resize(460, 500);
        Harness::settle();
        QVERIFY(h.window->findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0);
        QVERIFY(status->height() >= status->heightForWidth(status->width()));
    }

    void deleteButtonFollowsThePendingPacket() {
        Harness h;
        h.open();
        auto* remove = h.find<QPushButton>("deleteButton");
        QVERIFY(!remove->isVisible());
        PacketStore::save("shared from elsewhere");
        h.find<QPushButton>("loadButton")->click();
        Harness::settle();
        QVERIFY(remove->isVisible());
        QCOMPARE(h.find<QPlainTextEdit>("editor")->toPlainText(),
                 QStringLiteral("shared from elsewhere"));
        remove->click();
        Harness::settle();
        QVERIFY(!remove->isVisible());
        QCOMPARE(h.find<QLabel>("status")->text(), QString::fromUtf8(app_texts::deleted));
        QCOMPARE(h.find<QPlainTextEdit>("editor")->toPlainText(),
                 QStringLiteral("shared from elsewhere"));
    }

    void refusedPendingFileShowsOnAppearWithoutDeleteButton() {
        Harness h;
        QDir().mkpath(h.home.container());
        QFile file(h.home.pendingFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json");
        file.close();
        h.open();
        QCOMPARE(h.find<QLabel>("status")->text(),
                 QStringLiteral("The pending shared packet is not a valid JSON document."));
        QVERIFY(!h.find<QPushButton>("deleteButton")->isVisible());
    }

    void startWithPacketLoadsItOnAppear() {
        Harness h;
        PacketStore::save("  waiting packet \n");
        h.open();
        QCOMPARE(h.window->contentView().state().text, std::string("  waiting packet \n"));
        QCOMPARE(h.find<QLabel>("status")->text(),
                 QStringLiteral("Loaded only the text you saved from the Share Extension. Review "
                                "it before any onward action."));
        QVERIFY(h.find<QPushButton>("deleteButton")->isVisible());
    }

    void theFirstFrameAlreadyShowsTheLoadedText() {
        Harness h;
        PacketStore::save("shown from the first frame");
        h.window = std::make_unique<ReviewWindow>(
            ReviewServices{h.queue, h.scenes, h.shareSheets, h.pasteboard, h.opener});
        h.window->show();
        // Nothing has run since the showing: no queued re-render, no event of the display.
        QCOMPARE(h.find<QPlainTextEdit>("editor")->toPlainText(),
                 QStringLiteral("shown from the first frame"));
        QCOMPARE(h.find<QLabel>("status")->text(), QString::fromUtf8(app_texts::loaded));
        QVERIFY(h.find<QPushButton>("deleteButton")->isVisibleTo(h.window.get()));
    }

    void typingIsNeverResetByTheRerender() {
        Harness h;
        h.open();
        auto* editor = h.find<QPlainTextEdit>("editor");
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("hello world"));
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(2, QTextCursor::KeepAnchor);  // a selection, right to left
        editor->setTextCursor(cursor);
        Harness::settle();
        QCOMPARE(editor->textCursor().anchor(), 5);
        QCOMPARE(editor->textCursor().position(), 2);
        QTest::keyClicks(editor, QStringLiteral("J"));
        Harness::settle();
        QCOMPARE(editor->toPlainText(), QStringLiteral("heJ world"));
        QCOMPARE(editor->textCursor().position(), 3);
        QCOMPARE(h.window->contentView().state().text, std::string("heJ world"));
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("a\u00a0b"));
        Harness::settle();
        QCOMPARE(h.window->contentView().state().text, std::string("heJ world\na\u00a0b"));

        auto* url = h.find<QLineEdit>("exactURLField");
        url->setFocus();
        QTest::keyClicks(url, QStringLiteral("https://claude.ai/x"));
        url->setCursorPosition(8);
        QTest::keyClicks(url, QStringLiteral("y"));
        Harness::settle();
        QCOMPARE(url->text(), QStringLiteral("https://yclaude.ai/x"));
        QCOMPARE(url->cursorPosition(), 9);
        QCOMPARE(h.window->contentView().state().exactURL, std::string("https://yclaude.ai/x"));
    }

    void pickerWritesTheDestinationAndOpensItsURL() {
        Harness h;
        h.open();
        auto* editor = h.find<QPlainTextEdit>("editor");
        editor->setPlainText(QStringLiteral("text"));
        auto* picker = h.find<QComboBox>("destinationPicker");
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);  // moves the selection on a closed combo box
        QTest::keyClick(picker, Qt::Key_Down);
        Harness::settle();
        QCOMPARE(h.window->contentView().state().destination, 2);
        h.window->findChildren<QWidget*>(QStringLiteral("actionButton"))[2]
            ->findChild<QPushButton*>()
            ->click();
        QCOMPARE(h.opener.requests.size(), std::size_t(1));
        QCOMPARE(h.opener.requests[0].url, std::string("https://grok.com/"));
        QCOMPARE(h.pasteboard.string, std::string("text"));
    }

    void openAnsweredAfterTheWindowIsGoneIsHarmless() {
        Harness h;
        h.open();
        h.find<QPlainTextEdit>("editor")->setPlainText(QStringLiteral("text"));
        h.window->contentView().openDestination(false);
        QCOMPARE(h.opener.requests.size(), std::size_t(1));
        h.window.reset();
        // The status lands in the orphaned state and nothing is rendered; the sanitized run
        // (and the valgrind one) fail here if the re-render touches the widget that is gone.
        h.opener.requests[0].completion(true);
        Harness::settle();
    }

    // The user's edits survive every later showing: only the first one loads.
    void showingAgainNeverReplacesAnEdit() {
        test::StoreHome home;
        QtMainQueue queue;
        QtSceneRegistry scenes;
        fakes::FakeShareSheetFactory shareSheets;
        fakes::FakePasteboard pasteboard;
        fakes::FakeURLOpener opener;
        TARVENMobileApp app({queue, scenes, shareSheets, pasteboard, opener}, scenes);
        PacketStore::save("original with a secret");
        QPointer<ReviewWindow> window = app.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Harness::settle();
        QCOMPARE(window->contentView().state().text, std::string("original with a secret"));

        window->contentView().setText("original with [redacted]");
        window->contentView().setDestination(3);
        window->contentView().setExactURL("https://gemini.google.com/app/1");
        window->contentView().store().write([](ReviewState& s) { s.status = "kept status"; });
        Harness::settle();
        const ReviewState before = window->contentView().state();
        PacketStore::save("a newer share");

        const std::vector<std::pair<const char*, std::function<void()>>> showings{
            {"hide and show", [&] { window->hide(), window->show(); }},
            {"minimise and restore", [&] { window->showMinimized(), window->showNormal(); }},
            {"second start", [&] { window->showMinimized(), app.raise(); }},
        };
        for (const auto& [name, showAgain] : showings) {
            showAgain();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            Harness::settle();
            const ReviewState& after = window->contentView().state();
            QVERIFY2(after.text == before.text, name);
            QVERIFY2(after.destination == before.destination, name);
            QVERIFY2(after.exactURL == before.exactURL, name);
            QVERIFY2(after.status == before.status, name);
        }
        QVERIFY(!window->isMinimized());  // the second start brought it back
        delete window.data();
    }

    void theURLFieldNeverCutsAURLShort() {
        Harness h;
        h.open();
        h.find<QPlainTextEdit>("editor")->setPlainText(QStringLiteral("text"));
        const QString url = QStringLiteral("https://claude.ai/chat/") + QString(40000, u'a');
        auto* field = h.find<QLineEdit>("exactURLField");
        field->setFocus();
        field->setText(url);
        QTest::keyClicks(field, QStringLiteral("z"));  // typed at the end, past 32,767
        Harness::settle();
        QCOMPARE(h.window->contentView().state().exactURL, (url + u'z').toStdString());
        h.window->contentView().openDestination(false);
        QCOMPARE(h.opener.requests.size(), std::size_t(1));
        QCOMPARE(h.opener.requests[0].url, (url + u'z').toStdString());
    }

    void everyFocusableControlShowsItsFocus() {
        Harness h;
        h.open();
        PacketStore::save("so that the delete button shows");
        h.find<QPushButton>("loadButton")->click();
        Harness::settle();
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        auto* parking = h.find<QWidget>("markBadge");  // holds the focus without showing it
        parking->setFocusPolicy(Qt::StrongFocus);
        int checked = 0;
        for (QWidget* widget : h.window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || (widget->focusPolicy() & Qt::TabFocus) == 0 ||
                widget == parking || widget->focusProxy() != nullptr) {
                continue;
            }
            // The ring may lie on the widget's own edge or around it, in its parent.
            QWidget* area = widget->parentWidget();
            const QRect box(widget->mapTo(area, QPoint(0, 0)) - QPoint(10, 10),
                            widget->size() + QSize(20, 20));
            parking->setFocus(Qt::TabFocusReason);
            const QImage before = area->grab(box).toImage();
            widget->setFocus(Qt::TabFocusReason);  // as a keyboard user moves it
            QVERIFY(widget->hasFocus());
            const QImage after = area->grab(box).toImage();
            int strong = 0;
            for (int y = 0; y < before.height(); ++y) {
                for (int x = 0; x < before.width(); ++x) {
                    strong += test::contrast(before.pixel(x, y), after.pixel(x, y)) >= 3.0;
                }
            }
            QVERIFY2(strong >= widget->width(), qPrintable(widget->objectName()));
            ++checked;
        }
        QCOMPARE(checked, 8);  // editor, load, delete, picker, URL field, three actions
    }

    void everyTextReadsUnderAnyTheme_data() { test::addThemeRows(); }
    void everyTextReadsUnderAnyTheme() {
        QFETCH(QString, style);
        QFETCH(bool, dark);
        const test::Theme theme(style, dark);
        Harness h;
        PacketStore::save("Loaded text to read");
        h.open();
        const QStringList unreadable = test::unreadableTexts(*h.window, [&](QWidget* widget) {
            h.window->findChild<QScrollArea*>()->ensureWidgetVisible(widget);
            Harness::settle();
        });
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    }

    void theKeyboardAloneWorksTheScreen() {
        Harness h;
        h.open();
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        auto* editor = h.find<QPlainTextEdit>("editor");
        QCOMPARE(QApplication::focusWidget(), editor);  // the window opens ready to type

        QTest::keyClicks(editor, QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.find<QPushButton>("loadButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), editor);
        editor->insertPlainText(QStringLiteral("\tpasted"));  // a pasted tab stays
        Harness::settle();
        QCOMPARE(h.window->contentView().state().text, std::string("typed\tpasted"));

        // Return presses the focused button.
        auto* open = h.window->findChildren<QWidget*>(QStringLiteral("actionButton"))[1]
                         ->findChild<QPushButton*>();
        open->setFocus();
        QTest::keyClick(open, Qt::Key_Return);
        QCOMPARE(h.opener.requests.size(), std::size_t(1));

        // The scroll area is no stop of its own on the way round.
        QCOMPARE(h.window->findChild<QScrollArea*>()->focusPolicy(), Qt::NoFocus);

        QTest::keyClick(h.window.get(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!h.window->isVisible());
    }

    void assistiveTechnologyHearsNamesRolesAndStatus() {
        Harness h;
        h.open();
        auto* pickerInterface =
            QAccessible::queryAccessibleInterface(h.find<QComboBox>("destinationPicker"));
        QCOMPARE(pickerInterface->role(), QAccessible::ComboBox);
        QCOMPARE(pickerInterface->text(QAccessible::Name),
                 QString::fromUtf8(app_texts::destinationCaption));
        QCOMPARE(pickerInterface->text(QAccessible::Value), QStringLiteral("ChatGPT"));
        h.find<QComboBox>("destinationPicker")->setCurrentIndex(1);
        QCOMPARE(pickerInterface->text(QAccessible::Value), QStringLiteral("Claude"));
        QCOMPARE(pickerInterface->childCount(), 1);  // its list of rows

        QCOMPARE(QAccessible::queryAccessibleInterface(h.window.get())->role(),
                 QAccessible::Window);
        auto* status = QAccessible::queryAccessibleInterface(h.find<QLabel>("status"));
        QCOMPARE(status->role(), QAccessible::StatusBar);

        // Its name follows each new status, which the toolkit announces as a name change.
        h.window->contentView().deleteSavedText();
        Harness::settle();
        QCOMPARE(status->text(QAccessible::Name), QString::fromUtf8(app_texts::deleted));
    }

    // Run on screens of several sizes and scales: see the test's CMakeLists.
    void theFirstSizeFitsTheScreenAndShowsTheActions() {
        Harness h;
        PacketStore::save("A pending text");  // the first appearance loads it and says so
        h.open();
        const QRect available = h.window->QWidget::screen()->availableGeometry();
        QVERIFY(h.window->height() <= available.height());
        QVERIFY(h.window->width() <= available.width());
        QCOMPARE(h.find<QLabel>("status")->text(), QString::fromUtf8(app_texts::loaded));
        auto* scroll = h.find<QScrollArea>("scroll");
        if (scroll->verticalScrollBar()->maximum() > 0) {
            // The column is taller than the screen allows: the window takes all it allows,
            // leaving room for the window manager's frame.
            QCOMPARE(h.window->height(), available.height() - 48);
        }
        if (available.height() >= 1200) {
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);  // the whole column shows
        }
        const QWidget* viewport = scroll->viewport();
        const auto actions = h.window->findChildren<QWidget*>(QStringLiteral("actionButton"));
        QCOMPARE(actions.size(), 3);
        if (available.height() >= 1024) {
            for (const QWidget* action : actions) {
                QVERIFY2(
                    action->mapTo(viewport, QPoint(0, action->height())).y() <= viewport->height(),
                    qPrintable(action->findChild<QPushButton*>()->text()));
            }
        }
    }

    void rendersScreenshots() {
        Harness h;
        h.open();
        saveScreenshot(h.window.get(), "review-screen-empty.png");
        PacketStore::save(
            "Quarterly summary draft\n\nRevenue grew 12% on the year; churn fell to "
            "2.1%. Please check the three risks listed below before the board "
            "meeting.\n\n1. Supplier concentration\n2. Currency exposure\n3. Hiring "
            "plan");
        h.window->contentView().loadPending();
        h.window->contentView().setDestination(1);
        Harness::settle();
        h.window->resize(460, 860);  // the design's size, whatever this screen allows
        Harness::settle();
        // The README shows this one: a loaded text and its success status, never an error.
        QCOMPARE(h.find<QLabel>("status")->text(),
                 QStringLiteral("Loaded only the text you saved from the Share Extension. Review "
                                "it before any onward action."));
        saveScreenshot(h.window.get(), "review-screen-loaded.png");
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::ReviewScreenTest)
#include "review_screen_test.moc"
