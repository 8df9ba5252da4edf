// The wordmark shown in the start window and the application icon: a face-down
// and a face-up card lying on top of each other.

#include "generators.h"
#include "paint.h"

#include <QFont>
#include <QLinearGradient>
#include <cmath>

namespace md {

namespace {

const QColor kOutline(0x0C, 0x16, 0x22);

// Simplified face for very small sizes: a light bulb reduced to two shapes.
void paintTinyFace(QPainter &p)
{
    p.fillRect(QRectF(0, 0, 200, 200), QColor(0xFB, 0xF7, 0xEE));
    const QColor line(0x4A, 0x36, 0x08);
    strokePath(p, roundRect(QRectF(12, 12, 176, 176), 14), QColor(0xF2, 0xB7, 0x05), 14);
    fillStroke(p, roundRect(QRectF(74, 122, 52, 46), 10), QColor(0x9A, 0xA3, 0xB0), line, 12);
    fillStroke(p, circle({100, 84}, 50), QColor(0xFF, 0xD2, 0x2E), line, 12);
}

// Paints a square card of side `side` centred on `c`, turned by `angle`
// degrees, with `paint` filling its (0, 0, 200, 200) square.
template <typename Fn>
void placeCard(QPainter &p, QPointF c, double side, double angle, double radius, Fn paint)
{
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.translate(-side / 2, -side / 2);
    const QPainterPath shape = roundRect(QRectF(0, 0, side, side), radius);
    p.setClipPath(shape);
    p.scale(side / 200.0, side / 200.0);
    paint(p);
    p.restore();
}

// Draws everything of `drawShape` twice: once blurred and dark as a shadow,
// then sharp on top.
template <typename Fn>
void withShadow(QImage &img, double scale, QPointF offset, int blurRadius, int alpha, Fn drawShape)
{
    QImage shadow(img.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter sp(&shadow);
        prepare(sp);
        sp.scale(scale, scale);
        sp.translate(offset);
        drawShape(sp);
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.resetTransform();
        sp.fillRect(shadow.rect(), QColor(0, 0, 0, alpha));
    }
    blur(shadow, blurRadius);
    QPainter p(&img);
    p.drawImage(0, 0, shadow);
    prepare(p);
    p.scale(scale, scale);
    drawShape(p);
}

} // namespace

QImage logo(double scale)
{
    const int w = int(std::lround(242 * scale));
    const int h = int(std::lround(44 * scale));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);

    // Text as outlines so it can carry a border; the size is chosen to fill
    // the room right of the card motif.
    const double textLeft = 50, textRight = 239;
    QFont font(boldFamily());
    font.setPixelSize(100);
    font.setWeight(QFont::Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath first, second;
    first.addText(0, 0, font, QStringLiteral("Korvan-"));
    const double gap = first.boundingRect().right() + 3;
    second.addText(0, 0, font, QStringLiteral("Memo"));
    second.translate(gap, 0);
    const QRectF box = first.boundingRect().united(second.boundingRect());
    const double k = (textRight - textLeft) / box.width();
    QTransform t;
    t.translate(textLeft, 22);
    t.scale(k, k);
    t.translate(-box.left(), -box.center().y());
    first = t.map(first);
    second = t.map(second);

    auto cards = [&](QPainter &p) {
        placeCard(p, {18, 22}, 25, -14, 3, [](QPainter &q) { paintCardBack(q, false); });
        placeCard(p, {31, 23}, 25, 9, 3, [](QPainter &q) { paintTinyFace(q); });
    };
    auto text = [&](QPainter &p) {
        QPen pen(kOutline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(first, pen);
        p.strokePath(second, pen);
        QLinearGradient white(0, 8, 0, 36);
        white.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
        white.setColorAt(1.0, QColor(0xD9, 0xE6, 0xF0));
        p.fillPath(first, white);
        QLinearGradient gold(0, 8, 0, 36);
        gold.setColorAt(0.0, QColor(0xFF, 0xE6, 0x9A));
        gold.setColorAt(1.0, QColor(0xE8, 0xB0, 0x3C));
        p.fillPath(second, gold);
    };
    withShadow(img, scale, {1.0, 1.5}, int(std::lround(1.5 * scale)), 170, [&](QPainter &p) {
        cards(p);
        text(p);
    });
    return img;
}

QImage appIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const bool detailed = size >= 64;
    const double scale = size / 256.0;
    const double radius = detailed ? 14 : 20;
    withShadow(img, scale, {3, 5}, std::max(1, size / 64), detailed ? 120 : 90, [&](QPainter &p) {
        placeCard(p, {100, 104}, 140, -14, radius, [&](QPainter &q) { paintCardBack(q, detailed); });
        placeCard(p, {154, 150}, 140, 9, radius, [&](QPainter &q) {
            if (detailed)
                paintCardFace(q, 2);
            else
                paintTinyFace(q);
        });
    });
    return img;
}

} // namespace md
