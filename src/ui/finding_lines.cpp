#include "ui/finding_lines.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/palette.h"
#include "ui/review_style.h"

namespace tarven::finding_lines {
namespace {

constexpr qreal kWidth = 2.0;
// Room left between a line and the ink it stops for, across and along the line.
constexpr qreal kClearance = 1.0;
constexpr qreal kGap = 1.5;

// A glyph's ink across a band below its baseline, in its own x coordinates; empty when none.
struct Ink {
    qreal left = 0;
    qreal right = -1;
    [[nodiscard]] bool empty() const { return right < left; }
};

// Glyphs' ink in one band of one font. Glyph outlines are asked for once: the same few dozen
// glyphs fill every line of a text.
struct FontInk {
    QRawFont font;
    int top = 0;  // the band, in quarters of a pixel below the baseline
    int bottom = 0;
    QHash<quint32, Ink> glyphs;
};

Ink inkOf(FontInk& cache, quint32 glyph) {
    const auto known = cache.glyphs.constFind(glyph);
    if (known != cache.glyphs.cend()) {
        return *known;
    }
    Ink ink;
    const QPainterPath outline = cache.font.pathForGlyph(glyph);
    if (!outline.isEmpty()) {
        const QRectF whole = outline.boundingRect();
        QPainterPath band;
        band.addRect(QRectF(whole.left() - 1, cache.top / 4.0, whole.width() + 2,
                            (cache.bottom - cache.top) / 4.0));
        const QRectF hit = outline.intersected(band).boundingRect();
        if (!hit.isEmpty()) {
            ink = {hit.left(), hit.right()};
        }
    }
    cache.glyphs.insert(glyph, ink);
    return ink;
}

std::vector<FontInk>& inkCaches() {
    // Shared by every editor of the program, which draws on one thread. Its fonts are let go
    // with the application's, before the font engines go.
    static std::vector<FontInk> caches = [] {
        qAddPostRoutine([] { inkCaches().clear(); });
        return std::vector<FontInk>();
    }();
    return caches;
}

FontInk& inkCache(const QRawFont& font, int top, int bottom) {
    std::vector<FontInk>& caches = inkCaches();
    for (FontInk& cache : caches) {
        if (cache.top == top && cache.bottom == bottom && cache.font == font) {
            return cache;
        }
    }
    if (caches.size() >= 32) {  // fonts and sizes changed many times: start afresh
        caches.clear();
    }
    caches.push_back({font, top, bottom, {}});
    return caches.back();
}

// Sorts `spans` and joins those that overlap.
void merge(std::vector<std::pair<qreal, qreal>>& spans) {
    std::sort(spans.begin(), spans.end());
    std::size_t kept = 0;
    for (const auto& span : spans) {
        if (kept > 0 && span.first <= spans[kept - 1].second) {
            spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
        } else {
            spans[kept++] = span;
        }
    }
    spans.resize(kept);
}

// Where the glyphs of `line` ink the band [top, bottom) below the baseline, in the layout's x
// coordinates, widened by the gap left around them; sorted and merged.
std::vector<std::pair<qreal, qreal>> inkAcross(const QTextLine& line, qreal top, qreal bottom) {
    const int quarterTop = int(std::floor(top * 4));
    const int quarterBottom = int(std::ceil(bottom * 4));
    std::vector<std::pair<qreal, qreal>> out;
    const QList<QGlyphRun> runs = line.glyphRuns();
    for (const QGlyphRun& run : runs) {
        FontInk& cache = inkCache(run.rawFont(), quarterTop, quarterBottom);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const Ink ink = inkOf(cache, glyphs[i]);
            if (!ink.empty()) {
                out.emplace_back(positions[i].x() + ink.left - kGap,
                                 positions[i].x() + ink.right + kGap);
            }
        }
    }
    merge(out);
    return out;
}

}  // namespace

QPen pen(Confidence confidence) {
    if (confidence == Confidence::high) {
        return {style::color(palette::findingHigh), kWidth, Qt::SolidLine, Qt::FlatCap};
    }
    QPen dotted(style::color(palette::findingPossible), kWidth, Qt::CustomDashLine, Qt::FlatCap);
    dotted.setDashPattern({1, 1});  // in widths: squares as long as the line is wide, apart
    return dotted;
}

void underline(const QTextLine& line, QPointF origin, const QTextLine& below, QPointF belowOrigin,
               const std::vector<Segment>& segments, Lines& out) {
    if (segments.empty()) {
        return;
    }
    // On the foot of the line's box, half in its descent and half below: the lowest place that
    // touches neither the baseline's glyphs nor the next line's. Ink that reaches it (an
    // underscore, a descender, an accent from below) breaks the line.
    const qreal y = std::round(origin.y() + line.y() + line.height());
    const qreal top = y - kWidth / 2 - kClearance;
    const qreal bottom = y + kWidth / 2 + kClearance;
    const qreal baseline = origin.y() + line.y() + line.ascent();
    std::vector<std::pair<qreal, qreal>> ink = inkAcross(line, top - baseline, bottom - baseline);
    for (auto& span : ink) {
        span = {span.first + origin.x(), span.second + origin.x()};
    }
    if (below.isValid()) {
        const qreal belowBaseline = belowOrigin.y() + below.y() + below.ascent();
        for (const auto& span : inkAcross(below, top - belowBaseline, bottom - belowBaseline)) {
            ink.emplace_back(span.first + belowOrigin.x(), span.second + belowOrigin.x());
        }
        merge(ink);
    }
    for (const Segment& segment : segments) {
        std::vector<QLineF>& lines =
            segment.confidence == Confidence::high ? out.high : out.possible;
        qreal from = origin.x() + segment.left;
        const qreal right = origin.x() + segment.right;
        auto gap = std::lower_bound(ink.begin(), ink.end(), from,
                                    [](const auto& span, qreal x) { return span.second <= x; });
        for (; from < right; ++gap) {
            const qreal to = gap == ink.end() ? right : std::min(gap->first, right);
            if (to - from >= 1) {
                lines.emplace_back(from, y, to, y);
            }
            if (gap == ink.end()) {
                break;
            }
            from = std::max(from, gap->second);
        }
    }
}

}  // namespace tarven::finding_lines
