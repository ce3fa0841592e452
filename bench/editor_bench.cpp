// A keystroke, and Page Down, in the review editor beside the same in a bare QPlainTextEdit that
// holds the same text: the hidden characters' marks and the findings' lines must stay cheap, also
// in one long line wrapped a thousand times. The review editor's view is shorter by the strip of
// its count of findings.
// Each case X/shape has its floor X_floor/shape; bench/ratios.py prints the ratios:
//   build/bench/editor_bench --benchmark_repetitions=12
//     --benchmark_enable_random_interleaving=true --benchmark_format=json | bench/ratios.py
// (one command line)
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/findings.h"
#include "core/packet_policy.h"
#include "ui/exact_text_edit.h"

namespace {

using namespace tarven;

constexpr std::size_t kBytes = PacketPolicy::maxBytes;
const QSize kViewSize(640, 480);

constexpr std::string_view kLine =
    "The quick brown fox reviews every line before it leaves the device.";

// English lines, with one hidden character (a rotation of zero-width, BiDi, tag and control
// characters) after every 9 visible ones when `hiddenEvery10th`.
std::string englishText(bool hiddenEvery10th) {
    const std::string hidden[] = {"\u200B", "\u202E", "\u2066", "\U000E0041", "\x01", "\u00AD"};
    std::string text;
    std::size_t visible = 0;
    std::size_t next = 0;
    for (std::size_t i = 0;; ++i) {
        std::string piece;
        if (hiddenEvery10th && visible == 9) {
            piece = hidden[next++ % std::size(hidden)];
            visible = 0;
        } else {
            const std::size_t at = i % (kLine.size() + 1);
            piece = at == kLine.size() ? std::string("\n") : std::string(kLine.substr(at, 1));
            ++visible;
        }
        if (text.size() + piece.size() > kBytes) {
            break;
        }
        text += piece;
    }
    return text;
}

// Synthetic secrets, planted in every 40th line and in the last lines, where the typing is.
constexpr std::string_view kPlanted[] = {
    "ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxA1b2C3",
    "postgres://app:pppppppppppp@db.example.net/orders",
    "AKIAQQQQQQQQQQQQQQQQ",
};

std::string withFindings(std::string text) {
    std::size_t line = 0;
    std::size_t planted = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        const bool last = text.size() - at < 10 * (kLine.size() + 1);
        if (++line % 40 == 0 || last) {
            const std::string secret(kPlanted[planted++ % std::size(kPlanted)]);
            text.insert(at + 1, secret + " ");
            at += secret.size() + 1;
        }
    }
    return text;
}

// One line of 64 KiB, as minified JSON is: short addresses one after another, and a hidden
// character after every 9 visible ones, often inside an address.
std::string oneLongLine() {
    const std::string hidden[] = {"\u200B", "\u202E", "\u2066", "\U000E0041", "\x01", "\u00AD"};
    constexpr std::string_view visible = "a@b.c d@ef ";
    std::string text;
    for (std::size_t i = 0, v = 0;; ++i) {
        const std::string piece = i % 10 == 9 ? hidden[i / 10 % std::size(hidden)]
                                              : std::string(1, visible[v++ % visible.size()]);
        if (text.size() + piece.size() > kBytes) {
            break;
        }
        text += piece;
    }
    return text;
}

// Stands in for the detector on that line: every word that holds an "@", high and possible
// confidence in turn.
std::vector<Finding> addressDetector(std::string_view text) {
    std::vector<Finding> found;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (text.substr(start, end - start).find('@') != std::string_view::npos) {
            found.push_back({"email", start, end,
                             found.size() % 2 == 0 ? Confidence::high : Confidence::possible});
        }
        start = end + 1;
    }
    return found;
}

// Stands in for the detector: finds the planted secrets, one pass over the text for each.
std::vector<Finding> fakeDetector(std::string_view text) {
    constexpr std::string_view kinds[] = {"github-token", "url-password", "aws-access-key-id"};
    std::vector<Finding> found;
    for (std::size_t k = 0; k < std::size(kPlanted); ++k) {
        for (auto at = text.find(kPlanted[k]); at != std::string_view::npos;
             at = text.find(kPlanted[k], at + 1)) {
            found.push_back({kinds[k], at, at + kPlanted[k].size(), Confidence::high});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Finding& a, const Finding& b) { return a.start < b.start; });
    return found;
}

void press(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();  // the repaint, and whatever the edit scheduled
}

// One round: a letter typed near the end, then taken back with Backspace, so the text stays
// the same size over the run; two keystrokes, each followed by its repaint.
void typeAndTakeBack(benchmark::State& state, QPlainTextEdit& editor) {
    editor.resize(kViewSize);
    editor.show();
    editor.setFocus();
    editor.moveCursor(QTextCursor::End);
    editor.moveCursor(QTextCursor::StartOfLine);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        press(&editor, Qt::Key_A, QStringLiteral("a"));
        press(&editor, Qt::Key_Backspace, QString());
    }
    state.SetItemsProcessed(2 * state.iterations());
}

// Page Down through the whole text, each press followed by its repaint; back at the top,
// untimed, when the end is reached.
void pageThrough(benchmark::State& state, QPlainTextEdit& editor) {
    editor.resize(kViewSize);
    editor.show();
    editor.setFocus();
    editor.moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (editor.textCursor().atEnd()) {
            state.PauseTiming();
            editor.moveCursor(QTextCursor::Start);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        press(&editor, Qt::Key_PageDown, QString());
    }
    state.SetItemsProcessed(state.iterations());
}

// Shows `editor` with `text` and waits until its findings are drawn, so that a run measures
// the text as the user sees it.
void load(ExactTextEdit& editor, const std::string& text) {
    editor.resize(kViewSize);
    editor.show();
    editor.setExactText(text);
    QEventLoop loop;
    QObject::connect(&editor, &ExactTextEdit::findingsChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // a text without findings
    loop.exec();
    QCoreApplication::processEvents();
}

void reviewEditor(benchmark::State& state, const std::string& text,
                  ExactTextEdit::Detector detector = findFindings) {
    ExactTextEdit editor(nullptr, std::move(detector));
    load(editor, text);
    state.counters["findings"] = double(editor.findings().size());
    typeAndTakeBack(state, editor);
}

void bareEditor(benchmark::State& state, const std::string& text) {
    QPlainTextEdit editor;
    editor.setPlainText(QString::fromStdString(text));
    typeAndTakeBack(state, editor);
}

void registerAll() {
    static const std::string marked = englishText(true);
    static const std::string english = englishText(false);
    benchmark::RegisterBenchmark("Keystroke/hiddenEvery10th",
                                 [](benchmark::State& s) { reviewEditor(s, marked); });
    benchmark::RegisterBenchmark("Keystroke_floor/hiddenEvery10th",
                                 [](benchmark::State& s) { bareEditor(s, marked); });
    static const std::string markedSecrets = withFindings(marked);
    benchmark::RegisterBenchmark("Keystroke/hiddenEvery10thFakeFindings", [](benchmark::State& s) {
        reviewEditor(s, markedSecrets, fakeDetector);
    });
    benchmark::RegisterBenchmark("Keystroke_floor/hiddenEvery10thFakeFindings",
                                 [](benchmark::State& s) { bareEditor(s, markedSecrets); });
    // The stricter floor: the marks as plain characters, nothing hidden left to shape.
    benchmark::RegisterBenchmark("Keystroke/hiddenEvery10thShownPlain",
                                 [](benchmark::State& s) { reviewEditor(s, marked); });
    benchmark::RegisterBenchmark(
        "Keystroke_floor/hiddenEvery10thShownPlain", [](benchmark::State& s) {
            QPlainTextEdit editor;
            editor.setPlainText(ExactTextEdit::shown(QString::fromStdString(marked)));
            typeAndTakeBack(s, editor);
        });
    // Every cost of the painter that grows with a block's length shows in one long line.
    static const std::string line = oneLongLine();
    benchmark::RegisterBenchmark("Keystroke/oneLongLine", [](benchmark::State& s) {
        reviewEditor(s, line, addressDetector);
    });
    benchmark::RegisterBenchmark("Keystroke_floor/oneLongLine",
                                 [](benchmark::State& s) { bareEditor(s, line); });
    benchmark::RegisterBenchmark("PageDown/oneLongLine", [](benchmark::State& s) {
        ExactTextEdit editor(nullptr, addressDetector);
        load(editor, line);
        s.counters["findings"] = double(editor.findings().size());
        pageThrough(s, editor);
    });
    benchmark::RegisterBenchmark("PageDown_floor/oneLongLine", [](benchmark::State& s) {
        QPlainTextEdit editor;
        editor.setPlainText(QString::fromStdString(line));
        pageThrough(s, editor);
    });
    benchmark::RegisterBenchmark("Keystroke/english",
                                 [](benchmark::State& s) { reviewEditor(s, english); });
    benchmark::RegisterBenchmark("Keystroke_floor/english",
                                 [](benchmark::State& s) { bareEditor(s, english); });
    static const std::string secrets = withFindings(english);
    benchmark::RegisterBenchmark("Keystroke/englishFakeFindings", [](benchmark::State& s) {
        reviewEditor(s, secrets, fakeDetector);
    });
    benchmark::RegisterBenchmark("Keystroke_floor/englishFakeFindings",
                                 [](benchmark::State& s) { bareEditor(s, secrets); });
    benchmark::RegisterBenchmark("Keystroke/englishRealDetector",
                                 [](benchmark::State& s) { reviewEditor(s, secrets); });
    benchmark::RegisterBenchmark("Keystroke_floor/englishRealDetector",
                                 [](benchmark::State& s) { bareEditor(s, secrets); });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
