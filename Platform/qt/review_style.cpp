/*
 * Builds the fonts, colours, button style sheets, labels and outlined boxes that give the widgets
 * one look, and reads an editor's text back. Sizes are scaled from the application font, so they
 * follow the desktop's setting.
 */
#include "review_style.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

namespace tarven::style {

QFont font(TextStyle style, QFont::Weight weight) {
    QFont f = QApplication::font();
    double scale = 1.0;
    switch (style) {
        case TextStyle::body:
            scale = 1.0;
            break;
        case TextStyle::largeTitle:
            scale = 2.0;
            break;
        case TextStyle::title:
            scale = 1.65;
            break;
        case TextStyle::caption:
            scale = 0.7;
            break;
        case TextStyle::footnote:
            scale = 0.76;
            break;
    }
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled and rounded
    // instead: 13 pixels as a footnote is 9.88, which becomes 10.
    if (f.pointSizeF() > 0) {
        f.setPointSizeF(f.pointSizeF() * scale);
    } else {
        f.setPixelSize(int(std::lround(f.pixelSize() * scale)));
    }
    f.setWeight(weight);
    return f;
}

QColor color(double red, double green, double blue) {
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0F);
}

void fillBackground(QWidget& widget, const QColor& fill) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, fill);
    widget.setPalette(palette);
    // Without this a child widget does not paint its Window colour, and the new palette entry
    // would not show.
    widget.setAutoFillBackground(true);
}

// Padding of "8px" adds " padding: 8px;" to the normal rule, and empty padding adds nothing. The
// three values are put in by one arg call, so a percent sign within one is not taken for a
// placeholder.
QString prominentButtonStyle(const QColor& tint, QStringView padding) {
    const QString paddingRule =
        padding.isEmpty() ? QString() : QStringLiteral(" padding: %1;").arg(padding);
    return QStringLiteral(
               "QPushButton { background-color: %1; color: black; border: none;"
               " border-radius: 6px;%2 }"
               "QPushButton:pressed { background-color: %3; }")
        .arg(tint.name(), paddingRule, tint.darker(115).name());
}

QLabel* label(const QString& text, const QFont& font, const char* name, bool wraps) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    // Plain text shows markup literally instead of letting the label detect and render it.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wraps);
    if (wraps) {
        // A vertical Minimum policy makes the size hint the least height, so a layout does not
        // squeeze wrapped lines out of view.
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    return l;
}

// The raw text keeps no-break spaces, which toPlainText would turn into ordinary ones. It
// separates blocks with U+2029, so those are changed to newlines here.
std::string editorText(const QPlainTextEdit& editor) {
    return editor.document()
        ->toRawText()
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .toStdString();
}

OutlinedBox::OutlinedBox(QWidget* content, int inset, QColor fill, QWidget* parent)
    : QWidget(parent), fill_(fill) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(content);
}

void OutlinedBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // An invalid colour means no fill, leaving whatever is behind the box visible.
    if (fill_.isValid()) {
        painter.fillRect(rect(), fill_);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the edge; half of it would fall outside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace tarven::style
