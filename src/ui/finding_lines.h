#pragma once

#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QTextLine>
#include <vector>

#include "core/findings.h"

// The lines drawn under findings: solid under a high-confidence one, dotted under a possible
// one, low enough to leave the text above readable and broken wherever a glyph's ink reaches
// down to them, so that an underscore or a descender still shows as itself.
namespace tarven::finding_lines {

// A stretch of one laid-out line to underline, in the layout's x coordinates.
struct Segment {
    qreal left = 0;
    qreal right = 0;
    Confidence confidence = Confidence::high;
};

// What is drawn: a line for each piece, grouped by the pen it takes.
struct Lines {
    std::vector<QLineF> high;
    std::vector<QLineF> possible;
};

// The pen a finding of `confidence` is underlined with.
[[nodiscard]] QPen pen(Confidence confidence);

// How far below a line's box its underline reaches: a repaint of the line below redraws it.
inline constexpr int kReach = 2;

// Adds to `out` the lines under `segments` of `line`, of a layout drawn at `origin`, leaving
// a gap wherever a glyph of the line, or of the line drawn `below` it (invalid for none) at
// `belowOrigin`, inks the band the underline runs in.
void underline(const QTextLine& line, QPointF origin, const QTextLine& below, QPointF belowOrigin,
               const std::vector<Segment>& segments, Lines& out);

}  // namespace tarven::finding_lines
