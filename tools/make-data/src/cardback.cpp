// The card back: deep ruby with a gold frame, a fine diamond lattice and an
// eight-pointed star in the middle. Warm and dark, so it stands apart both from
// the cool board and from the light card faces. Symmetric in both axes and
// both diagonals.

#include "generators.h"
#include "paint.h"

#include <QRadialGradient>
#include <QLinearGradient>
#include <cmath>

namespace md {

namespace {

const QColor kRubyLight(0xA3, 0x22, 0x44);
const QColor kRubyDark(0x4A, 0x0A, 0x1E);
const QColor kGold(0xE8, 0xBF, 0x5E);
const QColor kGoldDeep(0xB0, 0x80, 0x2C);
const QColor kGoldPale(0xFA, 0xE3, 0xA0);
const QColor kEdge(0x26, 0x05, 0x10);

QPainterPath star(QPointF c, double outer, double inner, int points, double rotation)
{
    QPainterPath path;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = rotation + M_PI * i / points;
        const QPointF pt(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath diamond(QPointF c, double rx, double ry)
{
    return polygon({{c.x(), c.y() - ry}, {c.x() + rx, c.y()}, {c.x(), c.y() + ry}, {c.x() - rx, c.y()}});
}

QBrush goldBrush(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, kGoldPale);
    g.setColorAt(0.5, kGold);
    g.setColorAt(1.0, kGoldDeep);
    return g;
}

} // namespace

void paintCardBack(QPainter &p, bool detailed)
{
    const QPointF c(100, 100);

    QRadialGradient ruby(c, 135);
    ruby.setColorAt(0.0, kRubyLight);
    ruby.setColorAt(1.0, kRubyDark);
    p.fillRect(QRectF(0, 0, 200, 200), ruby);

    if (detailed) {
        // Diamond lattice inside the inner frame, lines through the centre.
        p.save();
        p.setClipPath(roundRect(QRectF(18, 18, 164, 164), 7));
        const double s = 20;
        const QColor lattice = withAlpha(kGold, 70);
        for (int k = -12; k <= 12; ++k) {
            strokeLine(p, {0, -k * s}, {200, 200 - k * s}, lattice, 1.0, Qt::FlatCap);
            strokeLine(p, {0, 200 + k * s}, {200, k * s}, lattice, 1.0, Qt::FlatCap);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kGold, 150));
        for (int i = -10; i <= 10; ++i)
            for (int j = -10; j <= 10; ++j)
                if ((i + j) % 2 == 0)
                    p.drawEllipse(QPointF(100 + i * s / 2 * 1.0, 100 + j * s / 2 * 1.0), 1.4, 1.4);
        p.setBrush(Qt::NoBrush);
        p.restore();

        // Soft darkening towards the frame keeps the middle glowing.
        QRadialGradient shade(c, 100);
        shade.setColorAt(0.55, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0, 0, 0, 90));
        p.fillRect(QRectF(0, 0, 200, 200), shade);
    }

    // Frame: a bold gold band and, inside it, a fine line.
    strokePath(p, roundRect(QRectF(10, 10, 180, 180), 12), kGold, detailed ? 4.5 : 12);
    if (detailed) {
        strokePath(p, roundRect(QRectF(18, 18, 164, 164), 7), withAlpha(kGoldPale, 210), 1.5);

        // Ornaments in the corners and in the middle of each side.
        for (QPointF pt : {QPointF(34, 34), QPointF(166, 34), QPointF(34, 166), QPointF(166, 166)}) {
            fillStroke(p, diamond(pt, 9, 9), goldBrush(pt - QPointF(9, 9), pt + QPointF(9, 9)),
                       kGoldDeep, 1.0);
            p.fillPath(circle(pt, 3), kRubyDark);
        }
        for (QPointF pt : {QPointF(100, 28), QPointF(100, 172)})
            fillStroke(p, diamond(pt, 10, 5), goldBrush(pt - QPointF(10, 5), pt + QPointF(10, 5)),
                       kGoldDeep, 1.0);
        for (QPointF pt : {QPointF(28, 100), QPointF(172, 100)})
            fillStroke(p, diamond(pt, 5, 10), goldBrush(pt - QPointF(5, 10), pt + QPointF(5, 10)),
                       kGoldDeep, 1.0);
    }

    // Medallion with an eight-pointed star.
    const double scale = detailed ? 1.0 : 1.25;
    QRadialGradient disc(c, 48 * scale);
    disc.setColorAt(0.0, kRubyLight.lighter(115));
    disc.setColorAt(1.0, kRubyDark);
    fillStroke(p, circle(c, 46 * scale), disc, kGold, detailed ? 3.0 : 8.0);
    const QPainterPath bigStar = star(c, 40 * scale, 17 * scale, 8, 0);
    fillStroke(p, bigStar, goldBrush(c - QPointF(40, 40) * scale, c + QPointF(40, 40) * scale),
               kGoldDeep, detailed ? 1.2 : 0);
    if (detailed) {
        const QPainterPath smallStar = star(c, 22, 12, 8, M_PI / 8);
        fillStroke(p, smallStar, kRubyDark, kGoldDeep, 1.0);
        fillStroke(p, circle(c, 8), goldBrush(c - QPointF(8, 8), c + QPointF(8, 8)), kGoldDeep, 1.0);
    } else {
        p.fillPath(circle(c, 10 * scale), kRubyDark);
    }

    // Dark hairline at the very edge so neighbouring cards stay separate.
    strokePath(p, polygon({{1, 1}, {199, 1}, {199, 199}, {1, 199}}), kEdge, 2.0, Qt::SquareCap);
}

QImage cardBack(int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    prepare(p);
    p.scale(size / 200.0, size / 200.0);
    paintCardBack(p, true);
    p.end();
    return img;
}

} // namespace md
