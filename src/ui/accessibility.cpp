#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QTextCursor>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/exact_text_edit.h"

namespace tarven::accessibility {
namespace {

constexpr const char* kRoleProperty = "tarvenAccessibleRole";

// A widget with a fixed role; a label's name is its text, so a new status reads out.
class RoleInterface final : public QAccessibleWidget {
public:
    RoleInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                return label->text();
            }
        }
        return QAccessibleWidget::text(t);
    }
};

// On Linux the toolkit names a combo box after its current row; here the name stays the
// label's and the row is the value. Its popup list stays its one child, as before.
class PickerInterface final : public QAccessibleWidget {
public:
    explicit PickerInterface(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? box()->currentText() : QAccessibleWidget::text(t);
    }
    [[nodiscard]] int childCount() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == box()->view() ? 0 : -1;
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    [[nodiscard]] QStringList actionNames() const override {
        return {showMenuAction(), pressAction()};
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

private:
    [[nodiscard]] QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// The review editor as assistive technology sees it: the exact text, read and written, in
// the document's positions (the marks take as many units as what they stand for). The
// toolkit's own would hand out the marks, copy and cut them, turn breaks and noncharacters
// into line feeds and set a text in two steps. What a mark stands for is the editor's
// description while the caret is on it.
class ExactTextInterface final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit ExactTextInterface(ExactTextEdit* editor)
        : QAccessibleWidget(editor, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? editor()->exactUtf16() : QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value) {
            editor()->replaceRange(0, characterCount(), text);
        } else {
            QAccessibleWidget::setText(t, text);
        }
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        s.readOnly = editor()->isReadOnly();
        s.editable = !s.readOnly;
        return s;
    }

    // Text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = editor()->textCursor();
        const bool selected = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = selected ? cursor.selectionStart() : 0;
        *endOffset = selected ? cursor.selectionEnd() : 0;
    }
    [[nodiscard]] int selectionCount() const override {
        return editor()->textCursor().hasSelection() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            QTextCursor cursor = editor()->textCursor();
            cursor.clearSelection();
            editor()->setTextCursor(cursor);
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            QTextCursor cursor = editor()->textCursor();
            cursor.setPosition(clamped(startOffset));
            cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
            editor()->setTextCursor(cursor);
        }
    }
    [[nodiscard]] int cursorPosition() const override { return editor()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(clamped(position));
        editor()->setTextCursor(cursor);
    }
    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        const auto [from, to] = range(startOffset, endOffset);
        return editor()->exactUtf16().mid(from, to - from);
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const override {
        const auto at = boundaries(offset, type);
        if (at.first <= 0) {
            return textOf({0, 0}, startOffset, endOffset);  // nothing before the first
        }
        return textOf(boundaries(at.first - 1, type), startOffset, endOffset);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* startOffset, int* endOffset) const override {
        const auto at = boundaries(offset, type);
        return textOf(boundaries(at.second, type), startOffset, endOffset);
    }
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                       int* startOffset, int* endOffset) const override {
        return textOf(boundaries(offset, type), startOffset, endOffset);
    }
    [[nodiscard]] int characterCount() const override { return int(editor()->exactUtf16().size()); }
    [[nodiscard]] QRect characterRect(int offset) const override {
        QTextCursor cursor(editor()->document());
        cursor.setPosition(clamped(offset));
        const QRect here = editor()->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect next = editor()->cursorRect(cursor);
        const int width = next.top() == here.top() ? std::abs(next.left() - here.left()) : 0;
        const QRect rect(here.left(), here.top(), width, here.height());
        return rect.translated(editor()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        const QPoint inViewport = editor()->viewport()->mapFromGlobal(point);
        if (!editor()->viewport()->rect().contains(inViewport)) {
            return -1;
        }
        return editor()->cursorForPosition(inViewport).position();
    }
    // The view stays where it is, as in the toolkit's own plain-text editor; moving the caret
    // there instead would change what the user works on.
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // One run without attributes: the text has no formats of its own.
        static_cast<void>(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text: every change goes into the exact text as one edit, kept exactly.
    void deleteText(int startOffset, int endOffset) override {
        const auto [from, to] = range(startOffset, endOffset);
        editor()->replaceRange(from, to - from, QString());
    }
    void insertText(int offset, const QString& text) override {
        editor()->replaceRange(clamped(offset), 0, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        const auto [from, to] = range(startOffset, endOffset);
        editor()->replaceRange(from, to - from, text);
    }

private:
    [[nodiscard]] ExactTextEdit* editor() const { return static_cast<ExactTextEdit*>(widget()); }
    [[nodiscard]] int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // [start, end) within the text; -1 as the end means the end of the text.
    [[nodiscard]] std::pair<int, int> range(int startOffset, int endOffset) const {
        const int end = endOffset < 0 ? characterCount() : clamped(endOffset);
        const int start = clamped(startOffset);
        return {std::min(start, end), std::max(start, end)};
    }
    // The character, word, sentence, line or paragraph around `offset`, found in the document
    // the editor lays out.
    [[nodiscard]] std::pair<int, int> boundaries(int offset,
                                                 QAccessible::TextBoundaryType type) const {
        QTextCursor cursor(editor()->document());
        cursor.setPosition(clamped(offset));
        return QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
    }
    [[nodiscard]] QString textOf(std::pair<int, int> bounds, int* startOffset,
                                 int* endOffset) const {
        *startOffset = bounds.first;
        *endOffset = bounds.second;
        return text(bounds.first, bounds.second);
    }
};

QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    switch (Role(role.toInt())) {
        case Role::window:
            return new RoleInterface(widget, QAccessible::Window);
        case Role::dialog:
            return new RoleInterface(widget, QAccessible::Dialog);
        case Role::status:
            return new RoleInterface(widget, QAccessible::StatusBar);
        case Role::picker:
            if (auto* box = qobject_cast<QComboBox*>(widget)) {
                return new PickerInterface(box);
            }
            return nullptr;
        case Role::exactText:
            if (auto* editor = qobject_cast<ExactTextEdit*>(widget)) {
                return new ExactTextInterface(editor);
            }
            return nullptr;
    }
    return nullptr;
}

}  // namespace

void setRole(QWidget& widget, Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    static_cast<void>(installed);
    widget.setProperty(kRoleProperty, int(role));
    // Setting a name or a text makes and keeps the toolkit's own interface; dropping it lets
    // the next query make ours.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(&widget);
    if (existing != nullptr && dynamic_cast<RoleInterface*>(existing) == nullptr &&
        dynamic_cast<PickerInterface*>(existing) == nullptr &&
        dynamic_cast<ExactTextInterface*>(existing) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
}

}  // namespace tarven::accessibility
