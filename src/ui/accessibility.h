#pragma once

class QWidget;

// Accessible roles that the toolkit's defaults get wrong for these windows.
namespace tarven::accessibility {

enum class Role {
    window,     // a top-level window, exposed as a frame
    dialog,     // a sheet asking for one decision, exposed as a dialog
    status,     // the status line: a status bar named by its text, announced on every change
    picker,     // a combo box named by its label, its chosen row as its value
    exactText,  // the review editor: its exact text read and written, never its marks
};

// Gives `widget` `role` for assistive technology. Call before the widget is first shown.
void setRole(QWidget& widget, Role role);

}  // namespace tarven::accessibility
