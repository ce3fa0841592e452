#include "share/share_view_controller.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <thread>

#include "core/build_config.h"
#include "core/core_texts.h"
#include "core/packet_store.h"
#include "platform/bounded_read.h"
#include "platform/fakes/fake_extension_context.h"
#include "platform/fakes/fake_platform.h"
#include "share/share_review_view.h"
#include "share/share_texts.h"
#include "support/qt_store_home.h"
#include "support/readability.h"

namespace tarven {
using Items = std::vector<std::shared_ptr<InputItem>>;
// What an attachment loads as, or nothing.
struct LoadedItem {
    std::optional<Item> item;
};
}  // namespace tarven
Q_DECLARE_METATYPE(tarven::Items)
Q_DECLARE_METATYPE(tarven::LoadedItem)
Q_DECLARE_METATYPE(std::string)

namespace tarven {

using fakes::FakeExtensionContext;
using fakes::FakeItemProvider;
using fakes::imageAttachment;
using fakes::plainTextAttachment;

namespace {

constexpr const char* kNothingShared = share_texts::nothingShared;
constexpr const char* kRefused = share_texts::refused;
constexpr const char* kCannotSave = share_texts::cannotSave;
constexpr const char* kOpening = share_texts::initialStatus;
constexpr const char* kBlank = core_texts::blankText;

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

// Every attachment of the extension items among `items`.
std::vector<const FakeItemProvider*> fakeAttachments(const Items& items) {
    std::vector<const FakeItemProvider*> found;
    for (const auto& element : items) {
        const auto* extensionItem = dynamic_cast<const ExtensionItem*>(element.get());
        if (extensionItem != nullptr && extensionItem->attachments) {
            for (const auto& attachment : *extensionItem->attachments) {
                found.push_back(static_cast<const FakeItemProvider*>(attachment.get()));
            }
        }
    }
    return found;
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
        QTest::addColumn<bool>("withContext");
        QTest::addColumn<Items>("items");
        const auto text = plainTextAttachment();
        QTest::newRow("no context") << false << Items{};
        QTest::newRow("no items") << true << Items{};
        QTest::newRow("an element that is not an item")
            << true << Items{item({text}), std::make_shared<fakes::FakeOtherItem>()};
        QTest::newRow("no plain-text attachment")
            << true << Items{item({imageAttachment()}), std::make_shared<ExtensionItem>()};
    }
    void nothingToLoadIsRefusedAtOnce() {
        QFETCH(bool, withContext);
        QFETCH(Items, items);
        Request r;
        r.context.items = items;
        r.controller =
            std::make_unique<ShareViewController>(withContext ? &r.context : nullptr, r.queue);
        r.controller->viewDidLoad();
        QVERIFY(r.sheet() != nullptr);  // presented inside viewDidLoad, without the queue
        r.queue.drain();
        QCOMPARE(r.shownText(), kNothingShared);
        for (const FakeItemProvider* attachment : fakeAttachments(items)) {
            QVERIFY(attachment->loadedTypes.empty());  // none was even asked to load
        }
        r.type(QStringLiteral("valid text typed over the refusal"));
        r.press("saveButton");
        QCOMPARE(r.status(), kCannotSave);
        QVERIFY(!r.fileWritten());
    }

    // What the sheet shows for each thing an attachment can load as.
    void loadCheck_data() {
        QTest::addColumn<LoadedItem>("loaded");
        QTest::addColumn<std::string>("shown");
        const std::string atLimit(65536, 'a');
        const std::string overLimit(65537, 'a');
        const std::string euros = repeated("\u20ac", 21845) + "a";  // 65,536 bytes
        const std::string nul("a\0b", 3);
        const std::string refused = kRefused;
        QTest::newRow("string at limit") << LoadedItem{atLimit} << atLimit;
        QTest::newRow("string over limit") << LoadedItem{overLimit} << refused;
        QTest::newRow("data at limit") << LoadedItem{DataItem{atLimit}} << atLimit;
        QTest::newRow("data over limit") << LoadedItem{DataItem{overLimit}} << refused;
        QTest::newRow("three-byte characters at limit") << LoadedItem{euros} << euros;
        QTest::newRow("three-byte characters over limit")
            << LoadedItem{DataItem{repeated("\u20ac", 21846)}} << refused;
        QTest::newRow("data not UTF-8") << LoadedItem{DataItem{"caf\xe9"}} << refused;
        QTest::newRow("data with a surrogate") << LoadedItem{DataItem{"\xed\xa0\x80"}} << refused;
        QTest::newRow("string with NUL") << LoadedItem{nul} << refused;
        QTest::newRow("data with NUL") << LoadedItem{DataItem{nul}} << refused;
        QTest::newRow("URL") << LoadedItem{URLItem{"file:///home/me/notes.txt"}} << refused;
        QTest::newRow("no item, no error") << LoadedItem{std::nullopt} << refused;
        QTest::newRow("blank string") << LoadedItem{std::string(" ")} << std::string(" ");
        QTest::newRow("blank data") << LoadedItem{DataItem{" \n\t"}} << std::string(" \n\t");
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
        QFETCH(LoadedItem, loaded);
        QFETCH(std::string, shown);
        const auto r = shareLoading(loaded.item);
        QCOMPARE(r->sheet()->state().text, shown);
        QCOMPARE(r->status(), kOpening);
    }

    void loadErrorIsShownAndItsItemIgnored() {
        const auto r = shareLoading(std::string("ignored text"),
                                    std::make_exception_ptr(std::runtime_error("Disk on fire.")));
        QCOMPARE(r->shownText(), share_texts::unreadablePrefix + std::string("Disk on fire."));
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
        QCOMPARE(r->status(), std::string(core_texts::groupUnavailable));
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
        QCOMPARE(std::string(error.what()), std::string(share_texts::cancelled));
        QCOMPARE(r->context.completions, 0);
        QVERIFY(!r->fileWritten());
        QCOMPARE(r->shownText(), std::string("edited"));
        QCOMPARE(r->status(), kOpening);
        r->controller->userDismissed();  // closing the window cancels the same way
        QCOMPARE(r->context.cancellations.size(), std::size_t(2));
    }

    // A read may take until its bound (10 s for standard input): meanwhile only the background
    // shows, and Escape or closing the window leaves with the cancel protocol at once.
    void escapeOrClosingWhileReadingCancels_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("closing the window") << false;
    }
    void escapeOrClosingWhileReadingCancels() {
        QFETCH(bool, escape);
        Request r;
        auto text = plainTextAttachment();
        r.context.items = {item({text})};
        r.start();
        QVERIFY(r.sheet() == nullptr);
        QWidget* view = r.controller.get();
        view->show();
        QApplication::setActiveWindow(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        if (escape) {
            QTest::keyClick(view, Qt::Key_Escape);
        } else {
            r.controller->userDismissed();  // what the host calls when the window closes
        }
        QCOMPARE(r.context.cancellations.size(), std::size_t(1));
        QCOMPARE(std::string(r.context.cancellations[0].what()),
                 std::string(share_texts::cancelled));
        QVERIFY(!r.fileWritten());
    }

    // The real window closed through the host while the read is still under way: the request
    // ends as cancelled, as closing the sheet does.
    void closingTheHostsWindowWhileReadingCancels() {
        const test::StoreHome home;
        fakes::FakeMainQueue queue;
        auto text = plainTextAttachment();  // its load never completes
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, this, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible()) {
                    window->close();
                }
            }
        });
        closer.start(0);
        const int status = ExtensionHost::run({item({text})}, [&queue](ExtensionContext* context) {
            return new ShareViewController(context, queue);
        });
        QCOMPARE(status, 1);
        QCOMPARE(text->loadedTypes, std::vector<std::string>{"public.plain-text"});
        QVERIFY(!QFile::exists(home.pendingFile()));
    }

    // Past its bound a read fails with the bound's sentence: the sheet opens with the refusal
    // and saving is refused, never with a text cut short.
    void aReadPastItsBoundOpensTheSheetRefused_data() {
        QTest::addColumn<std::string>("overdue");
        QTest::newRow("standard input") << std::string(share_texts::inputOverdue);
        QTest::newRow("a selection") << std::string(share_texts::selectionOverdue);
    }
    void aReadPastItsBoundOpensTheSheetRefused() {
        QFETCH(std::string, overdue);
        const auto r = shareLoading(std::nullopt, std::make_exception_ptr(ReadOverdue(overdue)));
        QCOMPARE(r->shownText(), "The selected text could not be read: " + overdue);
        r->press("saveButton");
        QCOMPARE(r->status(), kCannotSave);
        QVERIFY(!r->fileWritten());
        r->controller->show();
        QApplication::setActiveWindow(r->controller.get());
        QVERIFY(QTest::qWaitForWindowActive(r->controller.get()));
        // The sheet's own Escape is now the only one: it cancels exactly once.
        QTest::keyClick(r->sheet()->findChild<QPlainTextEdit*>(QStringLiteral("editor")),
                        Qt::Key_Escape);
        QCOMPARE(r->context.cancellations.size(), std::size_t(1));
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
        QCOMPARE(view->windowTitle(), QString::fromUtf8(share_texts::title));
        ShareReviewView* sheet = r->sheet();
        QCOMPARE(sheet->geometry(), view->rect());  // the sheet fills the whole view
        QStringList names;
        for (int i = 0; i < sheet->column()->count(); ++i) {
            names << sheet->column()->itemAt(i)->widget()->objectName();
        }
        QCOMPARE(names, (QStringList{"wordmark", "tagline", "editorBox", "status", "saveButton",
                                     "cancelButton", "note"}));
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("tagline"))->text(),
                 QString::fromUtf8(share_texts::tagline));
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("wordmark"))->font().weight(),
                 QFont::Black);
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("saveButton"));
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QCOMPARE(save->text(), QString::fromUtf8(share_texts::saveButton));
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
    // The shared text often comes once the window shows, and the window becomes active while
    // the sheet made for it is still to show: the sheet still opens with the focus in its
    // editor, where assistive technology is told it is.
    void aSheetMadeAsTheWindowActivatesFocusesItsEditor() {
        auto r = std::make_unique<Request>();
        auto text = plainTextAttachment();
        r->context.items = {item({text})};
        r->start();
        QWidget* view = r->controller.get();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QApplication::setActiveWindow(nullptr);  // as a window manager activates it later
        text->complete(std::string("shared"), nullptr);
        r->queue.drain();
        QApplication::setActiveWindow(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        auto* editor = r->sheet()->findChild<QPlainTextEdit*>(QStringLiteral("editor"));
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor);
        QVERIFY(QAccessible::queryAccessibleInterface(editor)->state().focused);
        // Only the editor is said to have it, not the sheet around it as well.
        QVERIFY(!QAccessible::queryAccessibleInterface(r->sheet())->state().focused);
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
        QCOMPARE(std::string(r->context.cancellations[0].what()),
                 std::string(share_texts::cancelled));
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

    void theFirstSizeFitsTheScreen_data() {
        QTest::addColumn<double>("textSize");
        QTest::newRow("the default text size") << 1.0;
        QTest::newRow("a larger text size") << 1.4;
    }
    // Run on screens of several sizes and scales: see the test's CMakeLists.
    void theFirstSizeFitsTheScreen() {
        QFETCH(double, textSize);
        const QFont usual = QApplication::font();
        QFont larger = usual;
        larger.setPointSizeF(usual.pointSizeF() * textSize);
        QApplication::setFont(larger);
        const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
        const auto r = shareLoading(std::string("text"));
        QWidget* view = r->controller.get();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QRect room = view->screen()->availableGeometry();
        QVERIFY(view->height() <= room.height());
        QVERIFY(view->width() <= room.width());
        // Both buttons show at once, whatever is clipped or squeezed around them.
        for (const char* name : {"saveButton", "cancelButton"}) {
            auto* button = r->sheet()->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(button->mapTo(view, QPoint(0, button->height())).y() <= view->height(), name);
        }
        if (room.height() >= 1024) {
            // A desktop screen holds the whole column, the editor at its full height.
            auto* note = r->sheet()->findChild<QLabel*>(QStringLiteral("note"));
            QVERIFY(note->mapTo(view, QPoint(0, note->height())).y() <= view->height());
            QVERIFY(note->height() >= note->heightForWidth(note->width()));
            QVERIFY(r->sheet()->findChild<QWidget*>(QStringLiteral("editorBox"))->height() >=
                    240 + 16);
        }
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::ShareViewControllerTest)
#include "share_view_controller_test.moc"
