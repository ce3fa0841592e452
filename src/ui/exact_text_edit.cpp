#include "ui/exact_text_edit.h"

#include <unicode/uchar.h>
#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <utility>

#include "core/hidden_characters.h"
#include "ui/accessibility.h"
#include "ui/editor_texts.h"
#include "ui/finding_lines.h"
#include "ui/review_style.h"

namespace tarven {
namespace {

// Marks: a white square for a hidden character of one UTF-16 unit, a character of the private
// use plane, drawn as the font's missing-glyph box, for one of two.
constexpr char16_t kMark = u'\u25A1';
constexpr char32_t kWideMark = U'\U000F0000';

// The shading behind a mark: unlike the findings' lines and unlike anything the text itself
// can hold.
const QColor kMarkShade(0xff, 0xd6, 0xd6);

// How long after an edit the findings are looked for again: below what the eye notices, above
// the time between two keystrokes of a fast typist.
constexpr std::chrono::milliseconds kDetectionDelay{40};
// A text set while the editor is on its way to the screen waits for the first frame: the
// detector is never on the path to it. Should no frame come (an unmapped window), it runs
// after this long all the same.
constexpr std::chrono::milliseconds kFirstFrameWait{1000};

// The text between two positions of the document, paragraph breaks as line feeds.
QString documentText(QTextDocument* document, int from, int to) {
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// A position in a block's text as a position in its layout, which may hold preedit text.
int layoutPosition(const QTextLayout* layout, int inBlock) {
    const int preedit = layout->preeditAreaPosition();
    if (!layout->preeditAreaText().isEmpty() && inBlock > preedit) {
        return inBlock + int(layout->preeditAreaText().size());
    }
    return inBlock;
}

// A position in a layout, which may hold preedit text, as a position in its block's text.
int blockPosition(const QTextLayout* layout, int inLayout) {
    const int preedit = layout->preeditAreaPosition();
    const int length = int(layout->preeditAreaText().size());
    if (length > 0 && inLayout > preedit) {
        return std::max(preedit, inLayout - length);
    }
    return inLayout;
}

// The horizontal extent of the layout positions [from, to) on `line`.
std::pair<qreal, qreal> extentOn(const QTextLine& line, int from, int to) {
    const qreal a = line.cursorToX(from);
    const qreal b = line.cursorToX(to);
    return {std::min(a, b), std::max(a, b)};
}

// The lines of `layout` that reach into [top, bottom) of its height, as the indexes
// [first, last]; first > last when none does.
std::pair<int, int> linesBetween(const QTextLayout* layout, qreal top, qreal bottom) {
    int low = 0;
    int high = layout->lineCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextLine line = layout->lineAt(middle);
        if (line.y() + line.height() <= top) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const int first = low;
    high = layout->lineCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (layout->lineAt(middle).y() < bottom) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return {first, low - 1};
}

// The line among [first, last] of `layout` that holds the layout position `at`, or the
// nearest of them.
int lineHolding(const QTextLayout* layout, int first, int last, int at) {
    while (first < last) {
        const int middle = (first + last + 1) / 2;
        if (layout->lineAt(middle).textStart() <= at) {
            first = middle;
        } else {
            last = middle - 1;
        }
    }
    return first;
}

// Printable ASCII, the bulk of most texts, is never hidden: no need to ask for its category.
bool isPlainAscii(char16_t u) {
    return u >= 0x20 && u < 0x7F;
}

// The character of `text` that starts at `i`, and how many units it takes.
char32_t codePointAt(QStringView text, qsizetype i, int& units) {
    units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    return text[i].unicode();
}

// The character that ends right before `position` in `text`; U+0000 at its start.
char32_t codePointBefore(QStringView text, qsizetype position) {
    if (position <= 0 || position > text.size()) {
        return 0;
    }
    if (position >= 2 && text[position - 1].isLowSurrogate() &&
        text[position - 2].isHighSurrogate()) {
        return QChar::surrogateToUcs4(text[position - 2], text[position - 1]);
    }
    return text[position - 1].unicode();
}

// How many units of `text` from `position` make a character whose mark depends on the one
// before it; 0 for any other character.
int dependentLength(QStringView text, qsizetype position) {
    if (position < 0 || position >= text.size()) {
        return 0;
    }
    int units = 1;
    const char32_t c = codePointAt(text, position, units);
    return hidden_characters::dependsOnPrevious(c) ? units : 0;
}

// How many characters of `text`, which follows `previous`, are shown as marks.
int countHidden(QStringView text, char32_t previous) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isPlainAscii(text[i].unicode())) {
            previous = text[i].unicode();
            continue;
        }
        int units = 1;
        const char32_t c = codePointAt(text, i, units);
        count += hidden_characters::isHidden(c, previous) ? 1 : 0;
        previous = c;
        i += units - 1;
    }
    return count;
}

// What is shown for `exact`, which follows `previous`: the same length in UTF-16 units.
QString shownAfter(QStringView exact, char32_t previous) {
    QString out;
    out.reserve(exact.size());
    for (qsizetype i = 0; i < exact.size(); ++i) {
        const QChar unit = exact[i];
        if (isPlainAscii(unit.unicode())) {
            out += unit;
            previous = unit.unicode();
            continue;
        }
        int units = 1;
        const char32_t c = codePointAt(exact, i, units);
        if (!hidden_characters::isHidden(c, previous)) {
            out += exact.mid(i, units);
        } else if (units == 2) {
            out += QChar::highSurrogate(kWideMark);
            out += QChar::lowSurrogate(kWideMark);
        } else if (c < 0x20) {
            out += QChar(char16_t(0x2400 + c));  // a control picture: ␀, ␍, ␛ ...
        } else if (c == 0x7F) {
            out += QChar(char16_t(0x2421));
        } else {
            out += QChar(kMark);
        }
        previous = c;
        i += units - 1;
    }
    return out;
}

// `at` moved out of a surrogate pair of `text` it falls inside: past its end, or back to its
// start.
int outsidePair(QStringView text, int at, bool forward) {
    if (at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate()) {
        return forward ? at + 1 : at - 1;
    }
    return at;
}

// Whether a key pressed with `modifiers` types its text. Alt, Ctrl and Meta make a key a
// command; AltGr, which some keyboards need for their characters, comes as the group switch or,
// on some setups, as Ctrl and Alt together.
bool typesText(Qt::KeyboardModifiers modifiers) {
    modifiers &= ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return modifiers == Qt::NoModifier || modifiers == (Qt::ControlModifier | Qt::AltModifier);
}

// Whether a key's text is a character to type, as the toolkit judges it: not a control
// character, but a format character that a keyboard layout types (a zero-width non-joiner).
bool isTypedText(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    return first.isPrint() || first.category() == QChar::Other_Format ||
           first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

QString redaction(std::string_view kind) {
    return QString::fromUtf8(editor_texts::redactedPrefix) +
           QString::fromUtf8(kind.data(), qsizetype(kind.size())) +
           QString::fromUtf8(editor_texts::redactedSuffix);
}

}  // namespace

ExactTextEdit::ExactTextEdit(QWidget* parent, Detector detector)
    : QPlainTextEdit(parent), detector_(std::move(detector)) {
    // Assistive technology reads and writes the exact text, never the marks.
    accessibility::setRole(*this, accessibility::Role::exactText);
    // The history is kept in exact text: the document's own would replay marks as text.
    document()->setUndoRedoEnabled(false);
    detection_.setSingleShot(true);
    detection_.setInterval(kDetectionDelay);
    connect(&detection_, &QTimer::timeout, this, &ExactTextEdit::detect);
    connect(document(), &QTextDocument::contentsChange, this, &ExactTextEdit::observe);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ExactTextEdit::keepCursorOffPairs);
    connect(this, &QPlainTextEdit::selectionChanged, this, &ExactTextEdit::keepCursorOffPairs);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ExactTextEdit::updateDescription);
    count_ = new QToolButton(this);
    count_->setObjectName(QStringLiteral("findingCount"));
    count_->setAutoRaise(true);
    count_->setFont(style::font(style::TextStyle::footnote));
    // F8 does what a click does: the count is no stop of its own on the way through the window.
    count_->setFocusPolicy(Qt::NoFocus);
    count_->setCursor(Qt::PointingHandCursor);
    count_->hide();
    connect(count_, &QToolButton::clicked, this, [this] {
        setFocus(Qt::MouseFocusReason);
        moveToFinding(true);
    });
    connect(this, &ExactTextEdit::findingsChanged, this, &ExactTextEdit::showCount);
}

// The count sits in a strip of its own below the lines, so that it never covers the text.
void ExactTextEdit::showCount() {
    const auto n = qsizetype(findings_.size());
    if (n == 0) {
        if (!count_->isHidden()) {
            count_->hide();
            setViewportMargins(0, 0, 0, 0);
        }
        return;
    }
    const QString text = n == 1 ? QString::fromUtf8(editor_texts::oneFinding)
                                : QString::fromUtf8(editor_texts::manyFindings).arg(n);
    count_->setText(text);
    count_->setAccessibleName(text);
    count_->resize(count_->sizeHint());
    if (count_->isHidden()) {
        // The strip takes the view's last lines: the line being typed there stays in sight.
        const bool caretInView = viewport()->rect().contains(cursorRect());
        setViewportMargins(0, 0, 0, count_->height());
        count_->show();
        if (caretInView) {
            ensureCursorVisible();
        }
    }
    placeCount();
}

void ExactTextEdit::placeCount() {
    const QRect view = viewport()->geometry();
    count_->move(view.right() + 1 - count_->width(), view.bottom() + 1);
}

QString ExactTextEdit::shown(const QString& exact) {
    return shownAfter(exact, 0);
}

QString ExactTextEdit::markName(char32_t c) {
    // ICU's extended name also names what has no name of its own: "<control-000D>".
    char name[128] = {};
    UErrorCode error = U_ZERO_ERROR;
    u_charName(UChar32(c), U_EXTENDED_CHAR_NAME, name, int32_t(sizeof name), &error);
    QString code = QString::number(uint(c), 16).toUpper();
    code = QStringLiteral("U+") + code.rightJustified(4, QLatin1Char('0'));
    return U_SUCCESS(error) && name[0] != '\0' ? code + QLatin1Char(' ') + QString::fromLatin1(name)
                                               : code;
}

void ExactTextEdit::setExactText(const std::string& text) {
    exact_ = QString::fromStdString(text);
    hidden_ = countHidden(exact_, 0);
    applying_ = true;
    // Without a hidden character the text shows as itself (control characters count as
    // hidden): no second copy of a long text to build.
    setPlainText(hidden_ == 0 ? exact_ : shown(exact_));
    applying_ = false;
    // The scroll bar shows or hides in a queued call: made now, the viewport has its final
    // width before anything is laid out, instead of narrowing after the first frame and
    // laying the window out and painting it again.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    forgetHistory();
    findings_.clear();
    showCount();
    scheduleDetection();
    updateDescription();
    layOutVisibleBlocks();
}

// A block is laid out when it is first needed, and a wrapped one then grows the document: laid
// out while painting, the scroll bar's range changes and the editor paints a second frame
// right after its first. Laying out what is in view beforehand costs nothing more.
void ExactTextEdit::layOutVisibleBlocks() {
    if (!isVisible()) {
        return;
    }
    const int viewHeight = viewport()->height();
    qreal height = contentOffset().y();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && height <= viewHeight;
         block = block.next()) {
        height += blockBoundingRect(block).height();
    }
}

// ---- The one path of every edit ------------------------------------------------------------

void ExactTextEdit::replace(int position, int removed, const QString& inserted, Origin origin) {
    position = std::clamp(position, 0, int(exact_.size()));
    removed = std::clamp(removed, 0, int(exact_.size()) - position);
    // Every edit comes through here. A client that counts in code points, or miscounts, may
    // name a place inside a surrogate pair: an edit there would leave half a character. A removal
    // takes the whole pair; an insertion goes after it.
    const auto splitsPair = [this](int at) {
        return at > 0 && at < int(exact_.size()) && exact_[at - 1].isHighSurrogate() &&
               exact_[at].isLowSurrogate();
    };
    if (splitsPair(position)) {
        position += removed == 0 ? 1 : -1;
        removed += removed == 0 ? 0 : 1;
    }
    if (splitsPair(position + removed)) {
        ++removed;
    }
    if (removed == 0 && inserted.isEmpty()) {
        return;
    }
    record(position, exact_.mid(position, removed), inserted, origin);
    const char32_t before = spliceExact(position, removed, inserted);
    applying_ = true;
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
    if (inserted.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(shownAfter(inserted, before));
    }
    setTextCursor(cursor);
    applying_ = false;
    showNeighbourAt(position + int(inserted.size()));
    followEdit(position, removed, int(inserted.size()));
}

void ExactTextEdit::replaceRange(int position, int removed, const QString& text) {
    if (isReadOnly()) {
        return;
    }
    position = std::clamp(position, 0, int(exact_.size()));
    removed = std::clamp(removed, 0, int(exact_.size()) - position);
    // A text written back whole (read, changed, set again) changes only what differs: the rest
    // keeps its place, the caret and the view.
    const QStringView old = QStringView(exact_).mid(position, removed);
    qsizetype head = 0;
    while (head < old.size() && head < text.size() && old[head] == text[head]) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < text.size() - head &&
           old[old.size() - 1 - tail] == text[text.size() - 1 - tail]) {
        ++tail;
    }
    // Never split a surrogate pair.
    if (head > 0 && text[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && text[text.size() - tail].isLowSurrogate()) {
        --tail;
    }
    replace(position + int(head), removed - int(head + tail),
            text.mid(head, text.size() - head - tail), Origin::other);
    ensureCursorVisible();
}

void ExactTextEdit::replaceSelection(const QString& inserted, Origin origin) {
    const QTextCursor cursor = textCursor();
    replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), inserted,
            origin);
    ensureCursorVisible();
}

// What the toolkit itself changed in the document (keys it handles, cutting, assistive
// technology, setPlainText): the document then holds the raw new text, which becomes exact
// text and is shown as marks from now on.
void ExactTextEdit::observe(int position, int removed, int added) {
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
    QString raw = documentText(doc, position, position + added);
    // A reported range may reach over text that did not change, which the document holds as
    // shown: only what differs from it is new.
    const QString old =
        shownAfter(QStringView(exact_).mid(position, removed), codePointBefore(exact_, position));
    int head = 0;
    while (head < removed && head < added && old[head] == raw[head]) {
        ++head;
    }
    int tail = 0;
    while (tail < removed - head && tail < added - head &&
           old[removed - 1 - tail] == raw[added - 1 - tail]) {
        ++tail;
    }
    // Never split a surrogate pair.
    if (head > 0 && raw[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && raw[added - tail].isLowSurrogate()) {
        --tail;
    }
    if (head + tail == removed && head + tail == added) {
        return;  // a change of formats, not of text
    }
    position += head;
    removed -= head + tail;
    raw = raw.mid(head, added - head - tail);
    record(position, exact_.mid(position, removed), raw,
           keyDepth_ > 0 ? Origin::typing : Origin::other);
    const char32_t before = spliceExact(position, removed, raw);
    showMarksOf(position, raw, before);
    showNeighbourAt(position + int(raw.size()));
    followEdit(position, removed, int(raw.size()));
}

// Replaces [position, position + removed) of the exact text and keeps the count of marks, the
// character after the change included: its mark may depend on what now stands before it.
// Returns the character before the change.
char32_t ExactTextEdit::spliceExact(int position, int removed, const QString& inserted) {
    const char32_t before = codePointBefore(exact_, position);
    const int next = dependentLength(exact_, position + removed);
    hidden_ -= countHidden(QStringView(exact_).mid(position, removed + next), before);
    exact_.replace(position, removed, inserted);
    hidden_ += countHidden(QStringView(exact_).mid(position, inserted.size() + next), before);
    return before;
}

// Shows the character at `position` as its new neighbour before it has it: a variation
// selector is a mark or itself by what it follows. The caret and selection stay where they are.
void ExactTextEdit::showNeighbourAt(int position) {
    const int units = dependentLength(exact_, position);
    if (units == 0) {
        return;
    }
    const QString now =
        shownAfter(QStringView(exact_).mid(position, units), codePointBefore(exact_, position));
    if (documentText(document(), position, position + units) == now) {
        return;
    }
    const QTextCursor caret = textCursor();
    const int anchor = caret.anchor();
    const int at = caret.position();
    applying_ = true;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + units, QTextCursor::KeepAnchor);
    cursor.insertText(now);
    if (textCursor().anchor() != anchor || textCursor().position() != at) {
        QTextCursor kept = textCursor();
        kept.setPosition(anchor);
        kept.setPosition(at, QTextCursor::KeepAnchor);
        setTextCursor(kept);
    }
    applying_ = false;
    viewport()->update();
}

// Puts marks in place of the hidden characters of `raw`, which the document holds at
// `position` after `before`.
void ExactTextEdit::showMarksOf(int position, const QString& raw, char32_t before) {
    const QString marks = shownAfter(raw, before);
    if (marks == raw) {
        return;
    }
    applying_ = true;
    QTextCursor cursor(document());
    for (qsizetype i = 0; i < raw.size();) {
        if (marks[i] == raw[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < raw.size() && marks[end] != raw[end]) {
            ++end;
        }
        cursor.setPosition(position + int(i));
        cursor.setPosition(position + int(end), QTextCursor::KeepAnchor);
        cursor.insertText(marks.mid(i, end - i));
        i = end;
    }
    applying_ = false;
}

void ExactTextEdit::record(int position, const QString& removed, const QString& inserted,
                           Origin origin) {
    if (origin == Origin::history) {
        return;
    }
    const bool couldUndo = history_.canUndo();
    const bool couldRedo = history_.canRedo();
    history_.record({position, removed, inserted}, origin == Origin::typing
                                                       ? EditHistory::Kind::typing
                                                       : EditHistory::Kind::other);
    announceHistory(couldUndo, couldRedo);
}

void ExactTextEdit::announceHistory(bool couldUndo, bool couldRedo) {
    if (couldUndo != history_.canUndo()) {
        emit undoAvailable(history_.canUndo());
    }
    if (couldRedo != history_.canRedo()) {
        emit redoAvailable(history_.canRedo());
    }
}

void ExactTextEdit::forgetHistory() {
    const bool couldUndo = history_.canUndo();
    const bool couldRedo = history_.canRedo();
    history_.clear();
    announceHistory(couldUndo, couldRedo);
}

void ExactTextEdit::undo() {
    replay(true);
}

void ExactTextEdit::redo() {
    replay(false);
}

// Applies the history's last step, backwards or again, through the one path of every edit.
void ExactTextEdit::replay(bool back) {
    const bool couldUndo = history_.canUndo();
    const bool couldRedo = history_.canRedo();
    const std::vector<EditHistory::Edit> edits = back ? history_.undo() : history_.redo();
    if (edits.empty()) {
        return;
    }
    int caret = 0;
    for (const EditHistory::Edit& edit : edits) {
        replace(edit.position, int(edit.removed.size()), edit.inserted, Origin::history);
        caret = edit.position + int(edit.inserted.size());
    }
    announceHistory(couldUndo, couldRedo);
    placeCaret(caret);
}

void ExactTextEdit::placeCaret(int position) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(position, 0, int(exact_.size())));
    setTextCursor(cursor);
    ensureCursorVisible();
}

// The findings shown follow an edit at once; the detector's answer corrects them after.
void ExactTextEdit::followEdit(int position, int removed, int added) {
    const bool reshaped = tarven::followEdit(findings_, position, removed, added);
    if (reshaped) {
        viewport()->update();
        emit findingsChanged();
    }
    scheduleDetection();
    updateDescription();
    emit exactTextChanged();
}

// ---- Findings ------------------------------------------------------------------------------

// Detection runs at most once per pause of a few frames, never inside a keystroke: while the
// user types, the findings shown follow each edit at once and are corrected when it runs.
void ExactTextEdit::scheduleDetection() {
    if (!detector_ || detection_.isActive()) {
        return;
    }
    detection_.start(isVisible() && !painted_ ? kFirstFrameWait : kDetectionDelay);
}

void ExactTextEdit::detect() {
    const std::string utf8 = exact_.toStdString();
    std::vector<Span> spans = toUtf16Spans(utf8, detector_(utf8));
    if (spans == findings_) {
        return;
    }
    findings_ = std::move(spans);
    viewport()->update();
    updateDescription();
    emit findingsChanged();
}

int ExactTextEdit::findingAt(int position) const {
    const auto it = std::upper_bound(findings_.begin(), findings_.end(), position,
                                     [](int p, const Span& s) { return p < s.start; });
    if (it == findings_.begin()) {
        return -1;
    }
    const auto& span = *(it - 1);
    return position < span.end ? int(it - 1 - findings_.begin()) : -1;
}

void ExactTextEdit::redact(std::size_t index) {
    if (index >= findings_.size()) {
        return;
    }
    const Span span = findings_[index];
    replace(span.start, span.end - span.start, redaction(span.kind), Origin::other);
}

void ExactTextEdit::redactAll() {
    if (findings_.empty()) {
        return;
    }
    // One replacement from the first finding to the end of the last, the text between them
    // kept: one per finding would reflow the document thousands of times in a long list of
    // addresses.
    const int from = findings_.front().start;
    int to = from;
    QString redacted;
    for (const Span& span : findings_) {
        redacted += QStringView(exact_).mid(to, span.start - to);
        redacted += redaction(span.kind);
        to = span.end;
    }
    const int caret = from + int(redaction(findings_.front().kind).size());
    replace(from, to - from, redacted, Origin::other);
    QTextCursor cursor = textCursor();
    cursor.setPosition(caret);
    setTextCursor(cursor);
}

bool ExactTextEdit::moveToFinding(bool forward) {
    if (findings_.empty()) {
        return false;
    }
    // From the start of what is selected, so that the finding selected last is left behind.
    const int from = textCursor().selectionStart();
    const Span* target = nullptr;
    if (forward) {
        const auto it = std::upper_bound(findings_.begin(), findings_.end(), from,
                                         [](int p, const Span& s) { return p < s.start; });
        target = it == findings_.end() ? &findings_.front() : &*it;
    } else {
        const auto it = std::lower_bound(findings_.begin(), findings_.end(), from,
                                         [](const Span& s, int p) { return s.start < p; });
        target = it == findings_.begin() ? &findings_.back() : &*(it - 1);
    }
    // Selected whole, the caret at its start: it shows highlighted, and the caret is on what
    // the description names. That is said again even when the previous finding's words were
    // the same, as a screen reader speaks a description only when it is sent.
    QTextCursor cursor = textCursor();
    cursor.setPosition(target->end);
    cursor.setPosition(target->start, QTextCursor::KeepAnchor);
    announce_ = true;
    setTextCursor(cursor);
    ensureCursorVisible();
    if (announce_) {
        updateDescription();
    }
    return true;
}

// ---- What marks and findings stand for -----------------------------------------------------

int ExactTextEdit::markLength(int position) const {
    if (position < 0 || position >= exact_.size()) {
        return 0;
    }
    int units = 1;
    const char32_t c = codePointAt(exact_, position, units);
    return hidden_characters::isHidden(c, codePointBefore(exact_, position)) ? units : 0;
}

QStringList ExactTextEdit::descriptionsAt(int position) const {
    QStringList out;
    if (const int length = markLength(position); length > 0) {
        const char32_t c = length == 2
                               ? QChar::surrogateToUcs4(exact_[position], exact_[position + 1])
                               : exact_[position].unicode();
        out << markName(c);
    }
    if (const int index = findingAt(position); index >= 0) {
        const FindingSpan& span = findings_[index];
        const std::string_view words =
            describeFinding(Finding{.kind = span.kind, .scheme = span.scheme});
        out << QString::fromUtf8(words.data(), qsizetype(words.size()));
    }
    return out;
}

// Assistive technology has no description per range of text here: the editor's own
// description names what the caret is on, and a screen reader speaks it each time it is set
// (the toolkit sends the change).
void ExactTextEdit::updateDescription() {
    const QString description = descriptionsAt(textCursor().position()).join(QLatin1Char('\n'));
    if (!std::exchange(announce_, false) && description == accessibleDescription()) {
        return;
    }
    setAccessibleDescription(description);
}

// A caret or selection end inside a surrogate pair (an input method or a caller may set one
// there) is moved out of it: a key pressed there would split the pair and save half of it. A
// caret goes after the pair, where an insertion there goes too; a selection takes the pair.
void ExactTextEdit::keepCursorOffPairs() {
    const QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const bool backward = anchor > position;
    const int newAnchor = outsidePair(exact_, anchor, anchor == position || backward);
    const int newPosition = outsidePair(exact_, position, !backward);
    if (newAnchor == anchor && newPosition == position) {
        return;
    }
    QTextCursor moved = cursor;
    moved.setPosition(newAnchor);
    moved.setPosition(newPosition, QTextCursor::KeepAnchor);
    setTextCursor(moved);
}

int ExactTextEdit::characterAt(const QPoint& viewportPoint) const {
    const QTextBlock block = cursorForPosition(viewportPoint).block();
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || layout == nullptr) {
        return -1;
    }
    const QPointF inBlock = QPointF(viewportPoint) -
                            blockBoundingGeometry(block).translated(contentOffset()).topLeft() -
                            layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height()) {
            continue;
        }
        if (inBlock.x() < line.x() || inBlock.x() >= line.x() + line.naturalTextWidth()) {
            return -1;
        }
        int at = line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
        // Back from the layout's positions, past any preedit text.
        const int preedit = layout->preeditAreaPosition();
        const int preeditLength = int(layout->preeditAreaText().size());
        if (preeditLength > 0 && at >= preedit + preeditLength) {
            at -= preeditLength;
        } else if (preeditLength > 0 && at > preedit) {
            return -1;
        }
        return block.position() + at;
    }
    return -1;
}

// ---- Edits the toolkit would otherwise make from the shown text ------------------------------

QMimeData* ExactTextEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(
        exact_.mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
    return mime;
}

// A pasted or dropped text is kept exactly: no line break, separator or hidden character is
// turned into another.
void ExactTextEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || source == nullptr || !source->hasText()) {
        return;
    }
    replaceSelection(source->text(), Origin::other);
}

void ExactTextEdit::keyPressEvent(QKeyEvent* event) {
    // Undo and Redo always take a modifier; asking for the platform's bindings costs more than
    // a keystroke's own edit, so plain typing does not ask.
    const bool modified =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (modified && event == QKeySequence::Undo) {
        undo();
        event->accept();
        return;
    }
    if (modified && event == QKeySequence::Redo) {
        redo();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F8 &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
        moveToFinding(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (!event->text().isEmpty() && !typesText(event->modifiers())) {
        // A command: the toolkit still acts on its key (Ctrl+C, Ctrl+A), or leaves it to the
        // window's shortcuts, but its text is never typed. A shortcut held down would
        // otherwise type its letter into the text under review.
        QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                          event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                          event->isAutoRepeat(), quint16(event->count()), event->device());
        command.setAccepted(false);
        QPlainTextEdit::keyPressEvent(&command);
        event->setAccepted(command.isAccepted());
        return;
    }
    if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event == QKeySequence::InsertLineSeparator) {
        // The toolkit would break the line with U+2028, which is saved as itself and shown as
        // a mark: a line break typed is a line feed.
        replaceSelection(QStringLiteral("\n"), Origin::other);
        event->accept();
        return;
    }
    if (!isReadOnly() && isTypedText(event->text())) {
        // Typed through the one path: a character typed over a selected mark that looks like it
        // still replaces it.
        replaceSelection(event->text(), Origin::typing);
        event->accept();
        return;
    }
    // A character deleted with Backspace or Delete may join the keystrokes before it in one
    // step of the history; any other key's edit stands alone.
    const bool keystroke = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0 &&
                           (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
    keyDepth_ += keystroke ? 1 : 0;
    QPlainTextEdit::keyPressEvent(event);
    keyDepth_ -= keystroke ? 1 : 0;
}

// The committed text enters through the one path; the toolkit keeps showing what is being
// composed.
void ExactTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (isReadOnly() || (event->commitString().isEmpty() && event->replacementLength() == 0)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    history_.beginGroup();
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    if (cursor.hasSelection()) {
        replace(start, cursor.selectionEnd() - start, QString(), Origin::other);
    }
    replace(start + event->replacementStart(), event->replacementLength(), event->commitString(),
            Origin::other);
    history_.endGroup();
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&composing);
    event->accept();
}

void ExactTextEdit::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (isReadOnly() || mime == nullptr || !mime->hasText()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    const QString text = mime->text();
    int at = cursorForPosition(event->position().toPoint()).position();
    const bool ownMove = event->dropAction() == Qt::MoveAction &&
                         (event->source() == viewport() || event->source() == this);
    history_.beginGroup();
    const QTextCursor selection = textCursor();
    if (ownMove && selection.hasSelection()) {
        const int start = selection.selectionStart();
        const int end = selection.selectionEnd();
        replace(start, end - start, QString(), Origin::other);
        at = at <= start ? at : (at < end ? start : at - (end - start));
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(at);
    setTextCursor(cursor);
    replace(at, 0, text, Origin::other);
    history_.endGroup();
    event->acceptProposedAction();
    // The toolkit ends its own drag state on a drop that brings nothing to insert.
    QMimeData nothing;
    QDropEvent ended(event->position(), event->possibleActions(), &nothing, event->buttons(),
                     event->modifiers());
    QPlainTextEdit::dropEvent(&ended);
    setFocus(Qt::MouseFocusReason);
}

void ExactTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and Redo take back edits of the exact text, not of the document.
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        const bool isUndo = action->objectName() == QLatin1String("edit-undo");
        const bool isRedo = action->objectName() == QLatin1String("edit-redo");
        if (!isUndo && !isRedo) {
            continue;
        }
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        if (isUndo) {
            action->setEnabled(isUndoAvailable());
            connect(action, &QAction::triggered, this, &ExactTextEdit::undo);
        } else {
            action->setEnabled(isRedoAvailable());
            connect(action, &QAction::triggered, this, &ExactTextEdit::redo);
        }
    }
    if (!isReadOnly() && !findings_.empty()) {
        const int at = event->reason() == QContextMenuEvent::Mouse ? characterAt(event->pos())
                                                                   : textCursor().position();
        menu->addSeparator();
        if (const int index = findingAt(at); index >= 0) {
            QAction* one = menu->addAction(QString::fromUtf8(editor_texts::redact));
            one->setObjectName(QStringLiteral("redact"));
            const Span span = findings_[index];
            connect(one, &QAction::triggered, this, [this, span] {
                // The findings may have moved on since the menu opened.
                const auto it = std::find(findings_.begin(), findings_.end(), span);
                if (it != findings_.end()) {
                    redact(std::size_t(it - findings_.begin()));
                }
            });
        }
        QAction* all = menu->addAction(QString::fromUtf8(editor_texts::redactAll));
        all->setObjectName(QStringLiteral("redactAll"));
        connect(all, &QAction::triggered, this, &ExactTextEdit::redactAll);
    }
    menu->popup(event->globalPos());
    event->accept();
}

// ---- Drawing -------------------------------------------------------------------------------

void ExactTextEdit::paintEvent(QPaintEvent* event) {
    if (!painted_) {
        painted_ = true;
        // Detection held back for the first frame runs once it is drawn.
        if (detection_.isActive()) {
            detection_.start(kDetectionDelay);
        }
    }
    if (hidden_ == 0 && findings_.empty()) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // Only the lines in the area are looked at, so that a frame costs what it shows: one long
    // line (minified JSON) wraps into thousands, with thousands of marks and findings.
    const QRect area = event->rect();
    std::vector<QRectF> shades;
    finding_lines::Lines lines;
    std::vector<std::pair<int, finding_lines::Segment>> underlined;  // by line of the block
    const QTextDocument* doc = document();
    QPointF offset = contentOffset();
    const int viewHeight = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        if (bounds.top() > area.bottom() || bounds.top() > viewHeight) {
            break;
        }
        offset.ry() += bounds.height();
        if (!block.isVisible() || bounds.bottom() + finding_lines::kReach < area.top()) {
            continue;
        }
        const QTextLayout* layout = block.layout();
        const QPointF origin = bounds.topLeft() + layout->position();
        const auto [firstLine, lastLine] =
            linesBetween(layout, area.top() - finding_lines::kReach - origin.y(),
                         std::min<qreal>(area.bottom() + 1, viewHeight) - origin.y());
        if (firstLine > lastLine) {
            continue;
        }
        const int first = block.position();
        const QTextLine bottom = layout->lineAt(lastLine);
        const int from = blockPosition(layout, layout->lineAt(firstLine).textStart());
        const int to = std::min(blockPosition(layout, bottom.textStart() + bottom.textLength()),
                                block.length() - 1);
        // Marks: where the document shows other than the exact text. Printable ASCII never
        // is a mark.
        for (int i = from; hidden_ > 0 && i < to && first + i < exact_.size(); ++i) {
            const QChar exact = exact_[first + i];
            if (isPlainAscii(exact.unicode())) {
                continue;
            }
            const QChar shownUnit = doc->characterAt(first + i);
            if (shownUnit == exact) {
                continue;
            }
            const int units = shownUnit.isHighSurrogate() ? 2 : 1;
            const int at = layoutPosition(layout, i);
            const QTextLine line = layout->lineAt(lineHolding(layout, firstLine, lastLine, at));
            const auto [left, right] = extentOn(line, at, layoutPosition(layout, i + units));
            shades.emplace_back(origin.x() + left, origin.y() + line.y(), right - left,
                                line.height());
            i += units - 1;
        }
        // Findings: underlined on each line of the area they cover.
        underlined.clear();
        auto span = std::upper_bound(findings_.begin(), findings_.end(), first + from,
                                     [](int p, const Span& s) { return p < s.end; });
        for (; span != findings_.end() && span->start < first + to; ++span) {
            const int spanFrom = layoutPosition(layout, std::max(span->start - first, from));
            const int spanTo = layoutPosition(layout, std::min(span->end - first, to));
            for (int l = lineHolding(layout, firstLine, lastLine, spanFrom); l <= lastLine; ++l) {
                const QTextLine line = layout->lineAt(l);
                if (line.textStart() >= spanTo) {
                    break;
                }
                const int lineFrom = std::max(spanFrom, line.textStart());
                const int lineTo = std::min(spanTo, line.textStart() + line.textLength());
                if (lineFrom < lineTo) {
                    const auto [left, right] = extentOn(line, lineFrom, lineTo);
                    underlined.push_back({l, {left, right, span->confidence}});
                }
            }
        }
        std::stable_sort(underlined.begin(), underlined.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<finding_lines::Segment> segments;
        for (std::size_t i = 0; i < underlined.size();) {
            const int l = underlined[i].first;
            segments.clear();
            for (; i < underlined.size() && underlined[i].first == l; ++i) {
                segments.push_back(underlined[i].second);
            }
            QTextLine below = layout->lineAt(l + 1);
            QPointF belowOrigin = origin;
            if (!below.isValid() && block.next().isValid() && block.next().isVisible()) {
                const QTextBlock next = block.next();
                below = next.layout()->lineAt(0);
                belowOrigin = blockBoundingRect(next).translated(offset).topLeft() +
                              next.layout()->position();
            }
            finding_lines::underline(layout->lineAt(l), origin, below, belowOrigin, segments,
                                     lines);
        }
    }
    if (!shades.empty()) {
        QPainter painter(viewport());
        painter.setClipRect(area);
        for (const QRectF& shade : shades) {
            painter.fillRect(shade, kMarkShade);
        }
    }
    // The text is drawn over the shading, so a mark keeps its glyph.
    QPlainTextEdit::paintEvent(event);
    if (!lines.high.empty() || !lines.possible.empty()) {
        QPainter painter(viewport());
        painter.setClipRect(area);
        for (const Confidence confidence : {Confidence::high, Confidence::possible}) {
            const std::vector<QLineF>& drawn =
                confidence == Confidence::high ? lines.high : lines.possible;
            painter.setPen(finding_lines::pen(confidence));
            painter.drawLines(drawn.data(), int(drawn.size()));
        }
    }
}

bool ExactTextEdit::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int at = characterAt(help->pos());
        const QStringList descriptions = at >= 0 ? descriptionsAt(at) : QStringList();
        if (descriptions.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), descriptions.join(QLatin1Char('\n')), viewport());
        }
        return true;
    }
    const bool handled = QPlainTextEdit::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        layOutVisibleBlocks();  // a new width lays every block out anew
        placeCount();
    }
    return handled;
}

}  // namespace tarven
