#include "ui/review_style.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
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

QColor color(const palette::Rgb& rgb) {
    return color(rgb.red, rgb.green, rgb.blue);
}

QPalette lightPalette(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Nothing is ever disabled; should a control be, its text still reads at 4.5:1.
        const QColor text = group == QPalette::Disabled ? QColor(0x5f, 0x5d, 0x58) : black;
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::AlternateBase, background);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x5f, 0x5d, 0x58));
        palette.setColor(group, QPalette::Button, QColor(0xe4, 0xe1, 0xda));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, white);
        palette.setColor(group, QPalette::Light, white);
        palette.setColor(group, QPalette::Midlight, QColor(0xee, 0xec, 0xe7));
        palette.setColor(group, QPalette::Mid, QColor(0xa3, 0xa0, 0x99));
        palette.setColor(group, QPalette::Dark, QColor(0x6b, 0x68, 0x62));
        palette.setColor(group, QPalette::Shadow, black);
        palette.setColor(group, QPalette::Highlight, QColor(0x1c, 0x4f, 0x9c));
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::Link, QColor(0x1c, 0x4f, 0x9c));
        palette.setColor(group, QPalette::LinkVisited, QColor(0x5b, 0x2a, 0x86));
        palette.setColor(group, QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe0));
        palette.setColor(group, QPalette::ToolTipText, black);
    }
    return palette;
}

void useLightLook(QWidget& widget, const QColor& background) {
    widget.setPalette(lightPalette(background));
    widget.setAutoFillBackground(true);
}

QString prominentButtonStyle(const QColor& tint, QStringView padding) {
    const QString paddingRule =
        padding.isEmpty() ? QString() : QStringLiteral(" padding: %1;").arg(padding);
    // The border is drawn in the fill's own colour, so only the focus ring shows as a line.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: black; border: 2px solid %1;"
               " border-radius: 6px;%2 }"
               "QPushButton:pressed { background-color: %3; border-color: %3; }"
               "QPushButton:focus { border-color: black; }")
        .arg(tint.name(), paddingRule, tint.darker(115).name());
}

void fitToScreen(QWidget& window, QSize preferred) {
    // The window manager's frame is unknown until the window is mapped; leave room for a
    // title bar and borders.
    constexpr QSize frameAllowance(16, 48);
    const QSize room = window.screen()->availableGeometry().size() - frameAllowance;
    QSize wanted = preferred;
    if (const QLayout* layout = window.layout()) {
        wanted.setHeight(std::max(wanted.height(), layout->hasHeightForWidth()
                                                       ? layout->totalHeightForWidth(wanted.width())
                                                       : layout->totalSizeHint().height()));
    }
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    if (QLayout* layout = window.layout()) {
        // A layout would otherwise hold the window at its content's full height.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        window.setMinimumSize(layout->minimumSize().boundedTo(size));
    }
    window.resize(size);
}

QLabel* label(const QString& text, const QFont& font, const char* name, bool wraps) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wraps);
    if (wraps) {
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    return l;
}

OutlinedBox::OutlinedBox(QWidget* content, int inset, QColor fill, QWidget* parent)
    : QWidget(parent), content_(content), fill_(fill) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(content);
    content->installEventFilter(this);
}

bool OutlinedBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void OutlinedBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (fill_.isValid()) {
        painter.fillRect(rect(), fill_);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The keyboard focus shows as a heavier outline.
    const double width = content_->hasFocus() ? 2.0 : 1.0;
    painter.setPen(QPen(Qt::black, width));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the edge; half of it would fall outside the widget.
    const double half = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 4, 4);
}

}  // namespace tarven::style
