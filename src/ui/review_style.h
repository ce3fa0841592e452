#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QWidget>

#include "ui/palette.h"

class QLabel;

// Looks shared by the review screens of both programs.
namespace tarven::style {

// Text styles, sized from the application font so that they follow the user's font size.
enum class TextStyle { body, largeTitle, title, caption, footnote };

// The application font scaled for `style`, at `weight`.
QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);

QColor color(double red, double green, double blue);
// The same for one of the design's colours.
QColor color(const palette::Rgb& rgb);

// A light palette on `background`: black text, light controls, a dark focus and selection
// colour. The design fixes light backgrounds, so its text must not follow a dark theme.
QPalette lightPalette(const QColor& background);

// Gives `widget` and everything in it lightPalette(`background`), and fills its background.
void useLightLook(QWidget& widget, const QColor& background);

// The style sheet of a bordered-prominent button: filled with `tint`, black title, no outline
// but a black focus ring; `padding` is a CSS padding value, or empty for the style's own.
QString prominentButtonStyle(const QColor& tint, QStringView padding = {});

// Sizes a window that is about to be shown to `preferred`'s width and to the taller of
// `preferred`'s height and the height its layout needs to show all of its content at that
// width; or less where the screen's free area is smaller, so its title bar and first controls
// are on screen. Its content may then be clipped at the bottom rather than the window pushed
// off the screen.
void fitToScreen(QWidget& window, QSize preferred);

// A plain-text label named `name`; a wrapping one always takes the full height of its lines.
QLabel* label(const QString& text, const QFont& font, const char* name, bool wraps);

// Paints a fill and a rounded outline around one child, kept `inset` from the edge; the
// outline thickens while the child has the keyboard focus.
class OutlinedBox : public QWidget {
public:
    // Takes `content` as its child; `fill` invalid means none.
    OutlinedBox(QWidget* content, int inset, QColor fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* content_;
    QColor fill_;
};

}  // namespace tarven::style
