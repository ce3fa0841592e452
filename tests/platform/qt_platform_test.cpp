#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include "qt_main_queue.h"
#include "qt_pasteboard.h"
#include "qt_scenes.h"
#include "qt_share_sheet.h"

namespace tarven {

// The Qt side of the platform services, on the offscreen platform.
class QtPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void mainQueueRunsTasksLaterInOrder() {
        QtMainQueue queue;
        std::vector<int> ran;
        queue.async([&] { ran.push_back(1); });
        queue.async([&] { ran.push_back(2); });
        QVERIFY(ran.empty());
        QTRY_COMPARE(ran, (std::vector<int>{1, 2}));
    }

    void windowsAreScenesAndModalDialogsArePresentedControllers() {
        QtSceneRegistry registry;
        QWidget window;
        window.resize(300, 200);
        registry.add(&window, &window);
        {
            const auto scenes = registry.connectedScenes();
            QCOMPARE(scenes.size(), std::size_t(1));
            QVERIFY(scenes[0]->isWindowScene());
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
        registry.add(window, window);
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
};

}  // namespace tarven

QTEST_MAIN(tarven::QtPlatformTest)
#include "qt_platform_test.moc"
