#include "share/share_view_controller.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <thread>

#include "core/build_config.h"
#include "core/packet_store.h"
#include "platform/fakes/fake_extension_context.h"
#include "platform/fakes/fake_platform.h"
#include "share/share_review_view.h"
#include "support/qt_store_home.h"
#include "support/readability.h"

namespace tarven {

using fakes::FakeExtensionContext;
using fakes::FakeItemProvider;
using fakes::imageAttachment;
using fakes::plainTextAttachment;

namespace {

const std::string kNothingShared =
    "No selected plain text was supplied. Close this sheet and share text only.";
const std::string kRefused =
    "Only nonempty UTF-8 plain text up to 64 KiB is accepted. Files, URLs and other attachments "
    "are not read.";
const std::string kCannotSave = "No valid selected text is available to save.";
const std::string kOpening =
    "Review the selected text. Save it for the main TARVEN app only when you choose.";
const std::string kBlank = "Add or share nonempty plain text before continuing.";

std::string repeated(std::string_view unit, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += unit;
    }
    return out;
}

std::shared_ptr<ExtensionItem> item(std::vector<std::shared_ptr<ItemProvider>> attachments) {
    return std::make_shared<ExtensionItem>(std::move(attachments));
}

}  // namespace

class ShareViewControllerTest : public QObject {
    Q_OBJECT

private:
    // One share request with fake services and a private store.
    struct Request {
        test::StoreHome home;
        fakes::FakeMainQueue queue;
        FakeExtensionContext context;
        std::unique_ptr<ShareViewController> controller;

        void start(bool withContext = true) {
            controller =
                std::make_unique<ShareViewController>(withContext ? &context : nullptr, queue);
            controller->viewDidLoad();
            queue.drain();
        }
        [[nodiscard]] ShareReviewView* sheet() const { return controller->sheet(); }
        [[nodiscard]] std::string shownText() const {
            return sheet()
                ->findChild<QPlainTextEdit*>(QStringLiteral("editor"))
                ->toPlainText()
                .toStdString();
        }
        [[nodiscard]] std::string status() const {
            return sheet()->findChild<QLabel*>(QStringLiteral("status"))->text().toStdString();
        }
        void type(const QString& text) const {
            auto* editor = sheet()->findChild<QPlainTextEdit*>(QStringLiteral("editor"));
            editor->selectAll();
            if (text.isEmpty()) {
                QTest::keyClick(editor, Qt::Key_Delete);
            } else {
                editor->insertPlainText(text);  // as typing or pasting it over the selection
            }
        }
        void press(const char* button) {
            sheet()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            queue.drain();
        }
        [[nodiscard]] bool fileWritten() const { return QFile::exists(home.pendingFile()); }
    };

    // Starts a request whose one plain-text attachment loads `loaded`, and returns it.
    static std::unique_ptr<Request> shareLoading(std::optional<Item> loaded,
                                                 std::exception_ptr error = nullptr) {
        auto r = std::make_unique<Request>();
        auto text = plainTextAttachment();
        r->context.items = {item({text})};
        r->start();
        text->complete(std::move(loaded), std::move(error));
        r->queue.drain();
        return r;
    }

    static void saveScreenshot(QWidget* widget, const char* name) {
        const QString dir = QStringLiteral(TARVEN_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        QVERIFY(widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    }

private slots:
    void takesTheFirstPlainTextAttachmentOverAllItems() {
        Request r;
        auto image = imageAttachment();
        auto first = plainTextAttachment();
        auto second = plainTextAttachment();
        r.context.items = {item({}), item({image}), std::make_shared<ExtensionItem>(),
                           item({first, second})};
        r.start();
        QVERIFY(r.sheet() == nullptr);  // only the background shows until the load completes
        QCOMPARE(image->tests, 1);
        QCOMPARE(first->loadedTypes, std::vector<std::string>{"public.plain-text"});
        QCOMPARE(second->tests, 0);
        QVERIFY(second->loadedTypes.empty());
        first->complete(std::string("first text"));
        QVERIFY(r.sheet() == nullptr);  // the completion only submits to the main queue
        r.queue.drain();
        QCOMPARE(r.shownText(), std::string("first text"));
        QCOMPARE(r.status(), kOpening);
    }

    void nothingToLoadIsRefusedAtOnce_data() {
        QTest::addColumn<int>("setup");
        QTest::newRow("no context") << 0;
        QTest::newRow("no items") << 1;
        QTest::newRow("an element that is not an item") << 2;
        QTest::newRow("no plain-text attachment") << 3;
    }
    void nothingToLoadIsRefusedAtOnce() {
        QFETCH(int, setup);
        Request r;
        auto text = plainTextAttachment();
        if (setup == 2) {
            r.context.items = {item({text}), std::make_shared<fakes::FakeOtherItem>()};
        } else if (setup == 3) {
            r.context.items = {item({imageAttachment()}), std::make_shared<ExtensionItem>()};
        }
        r.controller =
            std::make_unique<ShareViewController>(setup == 0 ? nullptr : &r.context, r.queue);
        r.controller->viewDidLoad();
        QVERIFY(r.sheet() != nullptr);  // presented inside viewDidLoad, without the queue
        r.queue.drain();
        QCOMPARE(r.shownText(), kNothingShared);
        QVERIFY(text->loadedTypes.empty());
        r.type(QStringLiteral("valid text typed over the refusal"));
        r.press("saveButton");
        QCOMPARE(r.status(), kCannotSave);
        QVERIFY(!r.fileWritten());
    }

    void loadCheck_data() {
        QTest::addColumn<int>("kind");  // 0 string, 1 data, 2 URL, 3 rich text, 4 none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        QTest::newRow("string at limit") << 0 << bytes(std::string(65536, 'a')) << true;
        QTest::newRow("string over limit") << 0 << bytes(std::string(65537, 'a')) << false;
        QTest::newRow("data at limit") << 1 << bytes(std::string(65536, 'a')) << true;
        QTest::newRow("data over limit") << 1 << bytes(std::string(65537, 'a')) << false;
        QTest::newRow("three-byte characters at limit")
            << 0 << bytes(repeated("\u20ac", 21845) + "a") << true;
        QTest::newRow("three-byte characters over limit")
            << 1 << bytes(repeated("\u20ac", 21846)) << false;
        QTest::newRow("data not UTF-8") << 1 << bytes("caf\xe9") << false;
        QTest::newRow("data with a surrogate") << 1 << bytes("\xed\xa0\x80") << false;
        QTest::newRow("string with NUL") << 0 << bytes(std::string("a\0b", 3)) << false;
        QTest::newRow("data with NUL") << 1 << bytes(std::string("a\0b", 3)) << false;
        QTest::newRow("URL") << 2 << bytes("file:///home/me/notes.txt") << false;
        QTest::newRow("rich text") << 3 << bytes("<b>bold</b>") << false;
        QTest::newRow("no item, no error") << 4 << QByteArray() << false;
        QTest::newRow("blank string") << 0 << bytes(" ") << true;
        QTest::newRow("blank data") << 1 << bytes(" \n\t") << true;
    }

    // An empty selection is no selected text at all: the sheet says so, never shows an empty
    // editor without a word.
    void anEmptySelectionIsNothingShared() {
        const auto r = shareLoading(std::string());
        QCOMPARE(r->shownText(), kNothingShared);
        r->type(QStringLiteral("typed over"));
        r->press("saveButton");
        QCOMPARE(r->status(), kCannotSave);
        QVERIFY(!r->fileWritten());
    }
    void loadCheck() {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        const std::string value = content.toStdString();
        std::optional<Item> loaded;
        switch (kind) {
            case 0:
                loaded = value;
                break;
            case 1:
                loaded = DataItem{value};
                break;
            case 2:
                loaded = URLItem{value};
                break;
            case 3:
                loaded = RichTextItem{value};
                break;
            default:
                break;
        }
        const auto r = shareLoading(loaded);
        QCOMPARE(r->sheet()->state().text, accepted ? value : kRefused);
        QCOMPARE(r->status(), kOpening);
    }

    void loadErrorIsShownAndItsItemIgnored() {
        const auto r = shareLoading(std::string("ignored text"),
                                    std::make_exception_ptr(std::runtime_error("Disk on fire.")));
        QCOMPARE(r->shownText(), std::string("The selected text could not be read: Disk on fire."));
        r->press("saveButton");
        QCOMPARE(r->status(), kCannotSave);
        QVERIFY(!r->fileWritten());
    }

    void acceptedTextSavesExactlyTheEditedTextAndCompletes() {
        const auto r = shareLoading(DataItem{"  shared text \n"});
        r->type(QStringLiteral("  edited text \n"));
        r->press("saveButton");
        QCOMPARE(r->context.completions, 1);
        QVERIFY(r->context.cancellations.empty());
        QCOMPARE(PacketStore::load()->text, std::string("  edited text \n"));
    }

    void blankShareIsAcceptedThenRefusedOnSaveThenSavedAfterTyping() {
        const auto r = shareLoading(std::string(" \n "));
        r->press("saveButton");
        QCOMPARE(r->status(), kBlank);
        QCOMPARE(r->context.completions, 0);
        QVERIFY(!r->fileWritten());
        r->type(QString());
        r->press("saveButton");
        QCOMPARE(r->status(), kBlank);
        r->type(QStringLiteral("now there is text"));
        r->press("saveButton");
        QCOMPARE(r->context.completions, 1);
        QCOMPARE(PacketStore::load()->text, std::string("now there is text"));
    }

    void twoFailedSavesShowOnlyTheSecondMessage() {
        const auto r = shareLoading(std::string("text"));
        r->type(QString());
        r->press("saveButton");
        QCOMPARE(r->status(), kBlank);
        // The container cannot be made: a file stands where the state home should be.
        const QString blocker = r->home.container() + QStringLiteral(".blocker");
        QFile(blocker).open(QIODevice::WriteOnly);
        qputenv("XDG_STATE_HOME", blocker.toUtf8());
        r->type(QStringLiteral("valid"));
        r->press("saveButton");
        QCOMPARE(r->status(), std::string("The shared app group is unavailable. Check the app and "
                                          "Share Extension entitlements."));
        QCOMPARE(r->shownText(), std::string("valid"));
        QCOMPARE(r->context.completions, 0);
    }

    void cancelEndsTheRequestWithTheCancelErrorAndWritesNothing() {
        const auto r = shareLoading(std::string("text to drop"));
        r->type(QStringLiteral("edited"));
        r->press("cancelButton");
        QCOMPARE(r->context.cancellations.size(), std::size_t(1));
        const ExtensionError& error = r->context.cancellations[0];
        QCOMPARE(error.domain(), std::string(config::baseIdentifier) + ".share");
        QCOMPARE(error.code(), 1);
        QCOMPARE(std::string(error.what()), std::string("Cancelled by the user"));
        QCOMPARE(r->context.completions, 0);
        QVERIFY(!r->fileWritten());
        QCOMPARE(r->shownText(), std::string("edited"));
        QCOMPARE(r->status(), kOpening);
        r->controller->userDismissed();  // closing the window cancels the same way
        QCOMPARE(r->context.cancellations.size(), std::size_t(2));
    }

    void completionAfterTheControllerIsGoneDoesNothing() {
        Request r;
        auto text = plainTextAttachment();
        r.context.items = {item({text})};
        r.start();
        r.controller.reset();
        std::thread([&] { text->complete(std::string("late")); }).join();
        QCOMPARE(r.queue.pending(), std::size_t(1));
        r.queue.drain();
        QCOMPARE(r.context.completions, 0);
        QVERIFY(r.context.cancellations.empty());
    }

    void completionFromAnotherThreadLandsOnTheMainQueue() {
        Request r;
        auto text = plainTextAttachment();
        r.context.items = {item({text})};
        r.start();
        std::thread([&] { text->complete(DataItem{"from a worker"}); }).join();
        QVERIFY(r.sheet() == nullptr);
        r.queue.drain();
        QCOMPARE(r.shownText(), std::string("from a worker"));
    }

    void sheetLayoutAndScreenshots() {
        const auto r = shareLoading(std::string(
            "Draft reply to the supplier:\n\nThanks for the revised quote. Before we sign, please "
            "confirm the delivery window and the penalty clause in section 4."));
        QWidget* view = r->controller.get();
        view->resize(440, 640);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->windowTitle(), QStringLiteral("Review handoff"));
        ShareReviewView* sheet = r->sheet();
        QCOMPARE(sheet->geometry(), view->rect());  // the sheet fills the whole view
        QStringList names;
        for (int i = 0; i < sheet->column()->count(); ++i) {
            names << sheet->column()->itemAt(i)->widget()->objectName();
        }
        QCOMPARE(names, (QStringList{"wordmark", "tagline", "editorBox", "status", "saveButton",
                                     "cancelButton", "note"}));
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("tagline"))->text(),
                 QStringLiteral("SHARED BY YOU  /  THIS DEVICE ONLY"));
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("wordmark"))->font().weight(),
                 QFont::Black);
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("saveButton"));
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QCOMPARE(save->text(), QStringLiteral("Save for main app review"));
        QVERIFY(save->styleSheet().contains(QStringLiteral("background-color: #c4f41c")));
        QVERIFY(save->styleSheet().contains(QStringLiteral("color: black")));
        QVERIFY(save->height() >= 48 && cancel->height() >= 48);
        QCOMPARE(save->width(), sheet->width() - 40);
        QCOMPARE(cancel->width(), sheet->width() - 40);
        QVERIFY(cancel->styleSheet().isEmpty());
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("editorBox"))->height() >= 240 + 16);
        saveScreenshot(view, "share-sheet-accepted.png");

        // A refusal: the load failed with a long platform description, and save was pressed.
        const auto refused = shareLoading(
            std::nullopt, std::make_exception_ptr(std::runtime_error(
                              "The item provider could not deliver the selected text because "
                              "the sharing application ended the request before the transfer "
                              "finished.")));
        QWidget* refusedView = refused->controller.get();
        refusedView->resize(440, 640);
        refusedView->show();
        QVERIFY(QTest::qWaitForWindowExposed(refusedView));
        refused->press("saveButton");
        QCOMPARE(refused->status(), kCannotSave);
        saveScreenshot(refusedView, "share-sheet-refused.png");
    }

    void longFailureStatusWraps() {
        const auto r = shareLoading(std::string("text"));
        QWidget* view = r->controller.get();
        view->resize(440, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        r->sheet()
            ->findChild<QLabel*>(QStringLiteral("status"))
            ->setText(QStringLiteral("Could not write the pending shared packet: ") +
                      QStringLiteral("No space left on device. ").repeated(10));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* status = r->sheet()->findChild<QLabel*>(QStringLiteral("status"));
        QVERIFY(status->height() >= status->heightForWidth(status->width()));
        QVERIFY(status->height() > 3 * status->fontMetrics().height());
    }
    void theKeyboardAloneWorksTheSheet() {
        const auto r = shareLoading(std::string("shared"));
        QWidget* view = r->controller.get();
        view->show();
        QApplication::setActiveWindow(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        auto* editor = r->sheet()->findChild<QPlainTextEdit*>(QStringLiteral("editor"));
        auto* save = r->sheet()->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QCOMPARE(QApplication::focusWidget(), editor);  // the sheet opens ready to edit

        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), save);
        QTest::keyClick(save, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(r->shownText(), std::string("shared"));  // Tab inserted nothing

        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(r->context.cancellations.size(), std::size_t(1));
        QCOMPARE(std::string(r->context.cancellations[0].what()), "Cancelled by the user");
        QVERIFY(!r->fileWritten());

        // Return presses the focused button.
        const auto other = shareLoading(std::string("saved by Return"));
        other->controller->show();
        QApplication::setActiveWindow(other->controller.get());
        QVERIFY(QTest::qWaitForWindowActive(other->controller.get()));
        auto* otherSave = other->sheet()->findChild<QPushButton*>(QStringLiteral("saveButton"));
        otherSave->setFocus(Qt::TabFocusReason);
        QTest::keyClick(otherSave, Qt::Key_Return);
        QCOMPARE(other->context.completions, 1);
        QCOMPARE(PacketStore::load()->text, std::string("saved by Return"));
    }

    void everyTextReadsUnderAnyTheme_data() { test::addThemeRows(); }
    void everyTextReadsUnderAnyTheme() {
        QFETCH(QString, style);
        QFETCH(bool, dark);
        const test::Theme theme(style, dark);
        const auto r = shareLoading(std::string("Shared text to read"));
        QWidget* view = r->controller.get();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QStringList unreadable = test::unreadableTexts(*view);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    }

    void assistiveTechnologyHearsADialogAndItsStatus() {
        const auto r = shareLoading(std::string("text"));
        QCOMPARE(QAccessible::queryAccessibleInterface(r->controller.get())->role(),
                 QAccessible::Dialog);
        auto* status = QAccessible::queryAccessibleInterface(
            r->sheet()->findChild<QLabel*>(QStringLiteral("status")));
        QCOMPARE(status->role(), QAccessible::StatusBar);
        r->type(QString());
        r->press("saveButton");
        QCOMPARE(status->text(QAccessible::Name), QString::fromStdString(kBlank));
    }

    void theFirstSizeFitsTheScreen() {
        const auto r = shareLoading(std::string("text"));
        QWidget* view = r->controller.get();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QRect room = view->screen()->availableGeometry();
        QVERIFY(view->height() <= room.height());
        QVERIFY(view->width() <= room.width());
        // The first actions stay inside the window, whatever is clipped below them.
        auto* save = r->sheet()->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(save->mapTo(view, QPoint(0, save->height())).y() <= view->height());
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::ShareViewControllerTest)
#include "share_view_controller_test.moc"
