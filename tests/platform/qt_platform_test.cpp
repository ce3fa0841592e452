/*
 * Runs the Qt versions of the main queue, the scene registry, the pasteboard and the share sheet
 * against real widgets, files and child processes. Results that arrive through the event loop are
 * awaited with the QTRY macros. For mail, FakeMailer puts a shell script in place of the mail
 * program and points XDG_RUNTIME_DIR at a fresh folder, so a test can compare what the script
 * recorded with what stays in that folder. The save dialog is answered by a timer set up before
 * the dialog opens.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include "platform/qt/qt_main_queue.h"
#include "platform/qt/qt_pasteboard.h"
#include "platform/qt/qt_scenes.h"
#include "platform/qt/qt_share_sheet.h"

namespace tarven {
// The share menu's targets, in menu order.
enum class ShareTarget { copy, save, mail };
}  // namespace tarven
// Lets the enum be a column of test data, which QtTest stores by meta-type. The macro specialises
// a template of the global namespace, so tarven is closed before it and reopened after.
Q_DECLARE_METATYPE(tarven::ShareTarget)

namespace tarven {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mail launcher that records its arguments, a copy of the attachment and the attachment's
// mode next to itself, then runs `tail`; the private runtime directory is a fresh one.
struct FakeMailer {
    // previousRuntime_ is read in the initialiser list, before the body overwrites the variable,
    // so the destructor can put the old value back. An instance must therefore outlive the calls
    // that look up the runtime directory.
    FakeMailer(const QTemporaryDir& dir, const QByteArray& tail)
        : path(dir.filePath(QStringLiteral("mailer"))),
          runtime(dir.filePath(QStringLiteral("runtime"))),
          previousRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
        QDir().mkdir(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        // Arguments go one per line to mailer.arguments, then the second one, taken as the
        // attachment's path, is copied and its mode noted. The mode file is opened last, so once
        // it exists the other two are complete and a test can wait for it alone.
        script.write(
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n"
            "cp \"$2\" \"$0.attachment\"\nstat -c %a \"$2\" > \"$0.mode\"\n" +
            tail + "\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before a test can start it.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~FakeMailer() {
        // A null value means the variable was unset, while one set to an empty string comes back
        // as empty but not null; the two are restored differently.
        if (previousRuntime_.isNull()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", previousRuntime_);
        }
    }
    FakeMailer(const FakeMailer&) = delete;
    FakeMailer& operator=(const FakeMailer&) = delete;

    QString path;
    QString runtime;

private:
    QByteArray previousRuntime_;
};

// What the private runtime directory holds, hidden entries included.
QStringList runtimeEntries(const QString& runtime) {
    return QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Fills in and accepts the save dialog once it is up: the dialog runs its own event loop.
void answerTheSaveDialogWith(const QString& path) {
    // The timer has to be started before the call that opens the dialog, because that call does
    // not return until the dialog is closed. It checks every 10 ms and, after accepting, deletes
    // itself, which also drops the connection.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(path);
            // QFileDialog declares accept() protected; calling through the public QDialog one
            // still reaches the override, since it is virtual.
            static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept()
            poll->deleteLater();
        }
    });
    poll->start(10);
}

}  // namespace

// The Qt side of the platform services, on the offscreen platform.
class QtPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The toolkit's own dialogs, which a test can fill in on any desktop.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void mainQueueRunsTasksLaterInOrder() {
        QtMainQueue queue;
        std::vector<int> ran;
        queue.async([&] { ran.push_back(1); });
        queue.async([&] { ran.push_back(2); });
        // No event loop has run yet, so a task found here would mean that async ran it inside the
        // call.
        QVERIFY(ran.empty());
        QTRY_COMPARE(ran, (std::vector<int>{1, 2}));
    }

    void windowsAreScenesAndModalDialogsArePresentedControllers() {
        QtSceneRegistry registry;
        QWidget window;
        window.resize(300, 200);
        registry.add(&window);
        {
            const auto scenes = registry.connectedScenes();
            QCOMPARE(scenes.size(), std::size_t(1));
            QCOMPARE(scenes[0]->activationState(), ActivationState::background);  // not shown
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(registry.connectedScenes()[0]->activationState(),
                     ActivationState::foregroundActive);
        const auto key = registry.connectedScenes()[0]->windows()[0];
        QVERIFY(key->isKeyWindow());
        const auto root = key->rootViewController();
        QCOMPARE(root->viewBounds(), (Rect{0, 0, 300, 200}));
        QVERIFY(root->presentedViewController() == nullptr);

        QDialog dialog(&window);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.resize(120, 80);
        dialog.show();
        const auto presented = root->presentedViewController();
        QVERIFY(presented != nullptr);
        QCOMPARE(presented->viewBounds(), (Rect{0, 0, 120, 80}));
        QApplication::setActiveWindow(&dialog);
        QTRY_VERIFY(key->isKeyWindow());  // a dialog over the window keeps it the key window
    }

    void closedWindowsLeaveTheRegistry() {
        QtSceneRegistry registry;
        auto* window = new QWidget;
        registry.add(window);
        delete window;
        QVERIFY(registry.connectedScenes().empty());
    }

    void pasteboardHoldsExactlyTheString() {
        QtPasteboard pasteboard;
        pasteboard.setString("  two\nlines \u00e9 ");
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard),
                 QStringLiteral("  two\nlines \u00e9 "));
    }

    void shareSheetOffersTheDesktopTargetsAsAPopover() {
        QtShareSheetFactory factory;
        auto sheet = factory.make({"text"});
        QVERIFY(sheet->popoverPresentation() != nullptr);
        QCOMPARE(QtShareSheet::targetTitles().size(), std::size_t(3));
    }

    // Each target of the share menu, chosen from the menu itself, hands on exactly the text:
    // every item joined, white space at both ends, CRLF, non-ASCII and a hidden tag character.
    void eachTargetHandsOnExactlyTheText_data() {
        QTest::addColumn<ShareTarget>("target");
        QTest::addColumn<QString>("title");
        QTest::newRow("the clipboard after Copy") << ShareTarget::copy << QStringLiteral("Copy");
        QTest::newRow("the file's bytes after Save as Text File")
            << ShareTarget::save << QStringLiteral("Save as Text File\u2026");
        QTest::newRow("the mail attachment after Send by E-mail")
            << ShareTarget::mail << QStringLiteral("Send by E-mail");
    }
    void eachTargetHandsOnExactlyTheText() {
        QFETCH(ShareTarget, target);
        QFETCH(QString, title);
        // The break falls between two items without a separator, so expected is the plain
        // concatenation. U+1F600 and U+E0041 lie outside the basic plane and take surrogate pairs
        // in a QString, which shows whether the conversions to UTF-16 and back keep them.
        const std::vector<std::string> items{" \tfirst line\r\n\u00e9t\u00e9 \U0001F600 ",
                                             "\U000E0041second\n"};
        const QByteArray expected = QByteArray::fromStdString(items[0] + items[1]);
        QTemporaryDir dir;
        const FakeMailer mailer(dir, "exit 0");
        const QString savedPath = dir.filePath(QStringLiteral("saved.txt"));
        QGuiApplication::clipboard()->clear();

        QWidget presenter;
        presenter.show();
        (new QtShareSheet(items, mailer.path.toStdString()))->showOver(&presenter);
        auto* menu = presenter.findChild<QMenu*>();
        QVERIFY(menu != nullptr);
        // The enum's value is the index in the menu: copy is 0, save 1, mail 2. The title check
        // catches a menu whose order has changed.
        QAction* action = menu->actions().at(static_cast<int>(target));
        QCOMPARE(action->text(), title);
        if (target == ShareTarget::save) {
            answerTheSaveDialogWith(savedPath);
        }
        action->trigger();

        switch (target) {
            case ShareTarget::copy:
                QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard).toUtf8(),
                         expected);
                break;
            case ShareTarget::save:
                QCOMPARE(readAll(savedPath), expected);
                break;
            case ShareTarget::mail:
                QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mailer.path + ".mode"), 20000);
                QCOMPARE(readAll(mailer.path + ".attachment"), expected);
                QCOMPARE(readAll(mailer.path + ".arguments").split('\n').value(0), "--attach");
                break;
        }
    }

    void saveWritesTheTextWholeOrReportsWhy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("handoff.txt"));
        const QString text = QStringLiteral("first line\n\u00e9t\u00e9 \U0001F600\n");
        QCOMPARE(QtShareSheet::saveText(path, text), std::nullopt);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), text.toUtf8());
        saved.close();

        // A disk that fills up mid-write: the earlier file stays whole, and the reason shows.
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = before;
        // Only the soft limit is lowered, which lets the process raise it again afterwards. The
        // 20000 characters are 20000 bytes of UTF-8, so the write passes 4096 and fails; with
        // SIGXFSZ ignored that is an error return instead of the end of the process.
        tiny.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        const auto error = QtShareSheet::saveText(path, QString(20000, u'x'));
        ::setrlimit(RLIMIT_FSIZE, &before);
        // The limit is already restored here, as a failed check returns from the function at once
        // and would leave it in force for later tests.
        QVERIFY(error.has_value() && !error->isEmpty());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), text.toUtf8());

        QVERIFY(QtShareSheet::saveText(dir.filePath(QStringLiteral("missing/handoff.txt")), text)
                    .has_value());
        QVERIFY(QtShareSheet::suggestedSavePath().endsWith(QStringLiteral("/handoff.txt")));
    }

    void mailCarriesTheTextInAPrivateFileNeverInArguments_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("handed");
        QTest::newRow("mail program takes it") << QByteArray("exit 0") << true;
        QTest::newRow("no mail program configured") << QByteArray("exit 3") << false;
    }
    void mailCarriesTheTextInAPrivateFileNeverInArguments() {
        QFETCH(QByteArray, tail);
        QFETCH(bool, handed);
        QTemporaryDir dir;
        const FakeMailer mailer(dir, tail);
        const QString& runtime = mailer.runtime;

        // Over 32 KiB of non-ASCII text: far past what arguments could carry unnoticed.
        const QString text = QStringLiteral("\u00e9\u4e2d ").repeated(12000);
        std::optional<bool> result;
        QtShareSheet::mailText(text, mailer.path.toStdString(), [&](bool ok) { result = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(*result, handed);
        const QList<QByteArray> arguments = readAll(mailer.path + ".arguments").split('\n');
        QCOMPARE(arguments.size(), 3);  // "--attach", the file, and the final line break
        QCOMPARE(arguments[0], QByteArray("--attach"));
        QVERIFY(arguments[1].startsWith(runtime.toUtf8() + "/"));
        QVERIFY(arguments[1].endsWith("/handoff.txt"));
        // One repeat of the text is 2 + 3 + 1 = 6 bytes in UTF-8, so the copy must hold 12000 * 6
        // = 72000 bytes.
        QCOMPARE(readAll(mailer.path + ".attachment"), text.toUtf8());
        QCOMPARE(readAll(mailer.path + ".mode").trimmed(), QByteArray("600"));
        // The text stays only for a mail program that took it.
        QCOMPARE(QFile::exists(QFile::decodeName(arguments[1])), handed);
        QCOMPARE(runtimeEntries(runtime).isEmpty(), !handed);
    }

    // A mail program that fails, however late, or that cannot start, leaves no copy of the
    // text, nor its folder, in the runtime directory.
    void aFailedMailProgramLeavesNoTextBehind_data() {
        QTest::addColumn<QByteArray>("tail");  // what the mail program does; empty: none exists
        QTest::addColumn<bool>("late");        // it fails only after it was counted as running
        QTest::newRow("it fails at once") << QByteArray("exit 3") << false;
        QTest::newRow("it cannot start") << QByteArray() << false;
        // The script's read blocks on the pipe until the test writes a line, so this program fails
        // at a moment the test picks, not after a guessed delay.
        QTest::newRow("it fails after the patience ran out")
            << QByteArray("read line < \"$0.go\"; exit 3") << true;
    }
    void aFailedMailProgramLeavesNoTextBehind() {
        QFETCH(QByteArray, tail);
        QFETCH(bool, late);
        QTemporaryDir dir;
        const FakeMailer mailer(dir, tail);
        const QString program = tail.isEmpty() ? dir.filePath(QStringLiteral("none")) : mailer.path;
        const QString go = mailer.path + QStringLiteral(".go");
        // The pipe must exist before the script starts, or its read would fail at once and the
        // late case would become an early one.
        QVERIFY(!late || ::mkfifo(QFile::encodeName(go).constData(), 0600) == 0);

        std::optional<bool> result;
        // With a patience of 0 ms the program counts as having taken the text while it still runs,
        // so the result is true. In the other rows 60000 ms exceeds the 20000 ms the test waits,
        // so the false has to come from the exit or the failed start, not from the patience
        // running out.
        QtShareSheet::mailText(
            QStringLiteral("secret"), program.toStdString(), [&](bool ok) { result = ok; },
            std::chrono::milliseconds(late ? 0 : 60000));
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(*result, late);
        if (late) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mailer.path + ".mode"), 20000);
            QCOMPARE(runtimeEntries(mailer.runtime).size(), 1);  // still in use
            QFile release(go);
            QVERIFY(release.open(QIODevice::WriteOnly));  // the mail program is reading it
            // The line break ends the script's read, after which it exits with 3 and the folder is
            // expected to go, though success was reported earlier.
            release.write("fail\n");
            release.close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(runtimeEntries(mailer.runtime).isEmpty(), 20000);
    }

    void aMailProgramThatCannotStartIsReportedInADialog() {
        QWidget presenter;
        presenter.show();
        auto* sheet = new QtShareSheet({"text"}, "/nonexistent/xdg-email");
        sheet->showOver(&presenter);
        presenter.findChild<QMenu*>()->actions()[2]->trigger();
        // trigger() may return before the failed start is known, so the box is waited for; it is
        // looked up as a child of the presenter.
        QTRY_VERIFY(presenter.findChild<QMessageBox*>() != nullptr);
        QCOMPARE(presenter.findChild<QMessageBox*>()->text(),
                 QStringLiteral("The mail program could not be started."));
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::QtPlatformTest)
#include "qt_platform_test.moc"
