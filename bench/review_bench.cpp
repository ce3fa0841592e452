// The review screen re-renders after every state change and asks the store each time, so a
// keystroke pays for a whole load: measured here against the bare work beside it.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/review_screen.h"
#include "app/review_window.h"
#include "core/packet_policy.h"
#include "core/packet_store.h"
#include "support/review_fakes.h"

namespace {

using namespace tarven;

std::string englishText(std::size_t bytes) {
    const std::string line =
        "The quick brown fox reviews every line before it leaves the device.\n";
    std::string text;
    while (text.size() + line.size() <= bytes) {
        text += line;
    }
    return text + std::string(bytes - text.size(), '.');
}

// A state home with the worst-case pending file (64 KiB of control characters, ~394 KB).
class Fixture : public test::ReviewFakes {
public:
    explicit Fixture(bool withWorstCaseFile) {
        qputenv("XDG_STATE_HOME", dir_.path().toUtf8());
        if (withWorstCaseFile) {
            PacketStore::save(std::string(PacketPolicy::maxBytes, '\x01'));
        } else {
            PacketStore::clear();
        }
        window = std::make_unique<ReviewWindow>(services());
        window->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir_;
    std::unique_ptr<ReviewWindow> window;
};

void type(QWidget* target, char c) {
    const QString text(QLatin1Char{c});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void BM_RerenderWithWorstCaseFile(benchmark::State& state) {
    Fixture f(true);
    for (auto _ : state) {
        f.window->screen().render();
    }
}

void BM_RerenderWithoutFile(benchmark::State& state) {
    Fixture f(false);
    for (auto _ : state) {
        f.window->screen().render();
    }
}

void BM_LoadWorstCaseFile(benchmark::State& state) {
    Fixture f(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PacketStore::load());
    }
}

void BM_TypeIntoReviewEditor64KiB(benchmark::State& state) {
    Fixture f(true);
    f.window->contentView().setText(englishText(PacketPolicy::maxBytes));
    QCoreApplication::processEvents();
    auto* editor = f.window->findChild<QPlainTextEdit*>(QStringLiteral("editor"));
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        type(editor->viewport(), 'a');
        QCoreApplication::processEvents();  // runs the scheduled re-render
    }
}

void BM_TypeIntoBareEditor64KiB(benchmark::State& state) {
    QPlainTextEdit editor;
    editor.setPlainText(QString::fromStdString(englishText(PacketPolicy::maxBytes)));
    editor.show();
    editor.setFocus();
    editor.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        type(editor.viewport(), 'a');
        QCoreApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_RerenderWithWorstCaseFile);
BENCHMARK(BM_RerenderWithoutFile);
BENCHMARK(BM_LoadWorstCaseFile);
BENCHMARK(BM_TypeIntoReviewEditor64KiB);
BENCHMARK(BM_TypeIntoBareEditor64KiB);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
