#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/content_view.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace tarven {

class ExactTextEdit;

// The review screen's elements, top to bottom in one column, recomputed from the state after
// every change. A re-render never resets a control that already shows the state's value, so
// typing is never disturbed.
class ReviewScreen : public QWidget {
    Q_OBJECT

public:
    explicit ReviewScreen(ContentView& view, QWidget* parent = nullptr);

    // Brings every control in line with the state, and shows the delete button only while a
    // pending packet loads.
    void render();

    // Puts the keyboard focus in the editor, now or when the window next becomes active.
    void focusEditor();

    // The column's full height at `width` once the first appearance has loaded the pending
    // text, whose status may take more lines than the opening one. The status line keeps that
    // status until the first render keeps or replaces it: the window then mostly opens without
    // laying the column out a second time.
    [[nodiscard]] int layOutOpening(int width);

    [[nodiscard]] QVBoxLayout* column() const { return column_; }

private:
    QWidget* actionButton(const QString& title, bool primary, std::function<void()> action);
    QWidget* markBadge();
    QWidget* editorBox();
    QWidget* buttonRow();
    QWidget* destinationPicker();

    ContentView& view_;
    QVBoxLayout* column_ = nullptr;
    ExactTextEdit* editor_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QComboBox* picker_ = nullptr;
    QLineEdit* urlField_ = nullptr;
    QLabel* status_ = nullptr;
    std::string shownText_;  // what the editor holds, kept so a re-render need not ask it
    std::string shownURL_;
    bool applying_ = false;
};

}  // namespace tarven
