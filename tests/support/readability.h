#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStringList>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace tarven::test {

// WCAG 2 relative luminance of an sRGB colour.
inline double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

inline double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in `image` against its background: the most frequent colour
// is the background, the colour furthest from it in contrast is the text's core. A colour
// counts only where it spans three columns or more, so a text caret is never taken for text.
inline double textContrast(const QImage& image) {
    struct Seen {
        int count = 0;
        int firstColumn = -1;
        bool wide = false;
    };
    QHash<QRgb, Seen> seen;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            Seen& colour = seen[rgb.pixel(x, y)];
            ++colour.count;
            if (colour.firstColumn < 0) {
                colour.firstColumn = x;
            }
            colour.wide = colour.wide || std::abs(x - colour.firstColumn) >= 2;
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value().count > most) {
            most = it.value().count;
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value().wide) {
            best = std::max(best, contrast(it.key(), background));
        }
    }
    return best;
}

// A dark desktop theme: light text on dark surfaces, as Breeze Dark or Adwaita-dark give.
inline QPalette darkPalette() {
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, QColor(0x2a, 0x2e, 0x32));
        p.setColor(group, QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(group, QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        p.setColor(group, QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
        p.setColor(group, QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(group, QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
        p.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        p.setColor(group, QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        p.setColor(group, QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(group, QPalette::Light, QColor(0x40, 0x46, 0x4c));
        p.setColor(group, QPalette::Mid, QColor(0x1e, 0x21, 0x24));
        p.setColor(group, QPalette::Dark, QColor(0x10, 0x10, 0x10));
    }
    return p;
}

// Sets the application's palette for one test, as a desktop theme does: for the whole
// application and for each kind of control. Restores the style's own afterwards.
class ApplicationPalette {
public:
    explicit ApplicationPalette(const QPalette& palette) { apply(palette); }
    ApplicationPalette(const ApplicationPalette&) = delete;
    ApplicationPalette& operator=(const ApplicationPalette&) = delete;
    ~ApplicationPalette() { apply(QApplication::style()->standardPalette()); }

private:
    static void apply(const QPalette& palette) {
        QApplication::setPalette(palette);
        for (const char* kind :
             {"QAbstractButton", "QPushButton", "QLabel", "QLineEdit", "QTextEdit", "QTextControl",
              "QPlainTextEdit", "QComboBox", "QAbstractItemView", "QMenu"}) {
            QApplication::setPalette(palette, kind);
        }
    }
};

// The themes every window must read under: a style and the palette it is given.
inline void addThemeRows() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    QTest::newRow("Fusion, its own palette") << "Fusion" << false;
    QTest::newRow("Fusion, a dark palette") << "Fusion" << true;
    QTest::newRow("Windows, a dark palette") << "Windows" << true;
}

// Puts the application under one theme row's style and palette for a test's scope.
class Theme {
public:
    Theme(const QString& style, bool dark) {
        QApplication::setStyle(QStyleFactory::create(style));
        palette_.emplace(dark ? darkPalette() : QApplication::style()->standardPalette());
    }
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;
    ~Theme() {
        palette_.reset();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

private:
    std::optional<ApplicationPalette> palette_;
};

// Every widget in `window` that shows text of its own, with something in it to measure.
inline std::vector<QWidget*> textWidgets(QWidget& window) {
    std::vector<QWidget*> found;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible()) {
            continue;
        }
        const bool shows =
            (qobject_cast<QLabel*>(w) != nullptr && !qobject_cast<QLabel*>(w)->text().isEmpty()) ||
            qobject_cast<QAbstractButton*>(w) != nullptr ||
            qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
            qobject_cast<QPlainTextEdit*>(w) != nullptr;
        if (shows) {
            found.push_back(w);
        }
    }
    return found;
}

// A widget's pixels as they are on screen, its parents' background included.
inline QImage onScreen(QWidget& window, QWidget& widget) {
    const QImage whole = window.grab().toImage();
    const QRect area(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    return whole.copy(
        QRect(area.topLeft() * whole.devicePixelRatio(), area.size() * whole.devicePixelRatio()));
}

// The text widgets of `window` whose text reads below 4.5:1, each with its ratio; `reveal`
// scrolls a widget into view first, where the window scrolls.
inline QStringList unreadableTexts(QWidget& window,
                                   const std::function<void(QWidget*)>& reveal = {}) {
    QStringList unreadable;
    for (QWidget* widget : textWidgets(window)) {
        if (reveal) {
            reveal(widget);
        }
        const double ratio = textContrast(onScreen(window, *widget));
        if (ratio < 4.5) {
            unreadable << QStringLiteral("%1 %2: %3:1")
                              .arg(widget->metaObject()->className(), widget->objectName())
                              .arg(ratio, 0, 'f', 2);
        }
    }
    return unreadable;
}

}  // namespace tarven::test
