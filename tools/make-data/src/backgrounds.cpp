// Backgrounds of the board, the found-card tray and (stretched or cropped) of
// the start, help, high-score and info windows. They are dark and calm so white
// text stays legible anywhere on them, and carry no structure that would look
// wrong when stretched.

#include "generators.h"
#include "paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace md {

namespace {

const QColor kDeepTop(0x10, 0x2C, 0x40);
const QColor kDeepBottom(0x0B, 0x17, 0x2A);
const QColor kTealGlow(0x23, 0x63, 0x74);
const QColor kAubergine(0x3C, 0x1E, 0x4E);

// Base gradient with a teal glow in the upper middle and an aubergine glow
// in the lower right.
void paintBase(QPainter &p, int w, int h, double lift)
{
    QLinearGradient vertical(0, 0, 0, h);
    vertical.setColorAt(0.0, kDeepTop.lighter(int(100 + lift)));
    vertical.setColorAt(1.0, kDeepBottom.lighter(int(100 + lift)));
    p.fillRect(QRectF(0, 0, w, h), vertical);

    const double span = std::max(w, h);
    QRadialGradient teal(QPointF(w * 0.45, h * 0.32), span * 0.72);
    teal.setColorAt(0.0, withAlpha(kTealGlow, 150));
    teal.setColorAt(0.55, withAlpha(kTealGlow, 55));
    teal.setColorAt(1.0, withAlpha(kTealGlow, 0));
    p.fillRect(QRectF(0, 0, w, h), teal);

    QRadialGradient plum(QPointF(w * 0.85, h * 0.92), span * 0.62);
    plum.setColorAt(0.0, withAlpha(kAubergine, 150));
    plum.setColorAt(1.0, withAlpha(kAubergine, 0));
    p.fillRect(QRectF(0, 0, w, h), plum);
}

// A faint diamond lattice with small dots where the lines cross.
void paintLattice(QPainter &p, int w, int h, double spacing, int lineAlpha, int dotAlpha)
{
    const QColor line(255, 255, 255, lineAlpha);
    QPen pen(line, 1.0);
    p.setPen(pen);
    const double reach = w + h;
    for (double k = -reach; k <= reach; k += spacing) {
        p.drawLine(QPointF(k, 0), QPointF(k + h, h));
        p.drawLine(QPointF(k, 0), QPointF(k - h, h));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, dotAlpha));
    // Crossings lie where (x - y) and (x + y) are both multiples of spacing.
    const double half = spacing / 2.0;
    for (double y = 0; y <= h + half; y += half) {
        const bool odd = int(std::lround(y / half)) % 2 != 0;
        for (double x = odd ? half : 0.0; x <= w + spacing; x += spacing)
            p.drawEllipse(QPointF(x, y), 1.3, 1.3);
    }
    p.setBrush(Qt::NoBrush);
}

void paintVignette(QPainter &p, int w, int h, int alpha)
{
    QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), std::hypot(w, h) / 2.0);
    vignette.setColorAt(0.0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.6, QColor(0, 0, 0, alpha / 4));
    vignette.setColorAt(1.0, QColor(0, 0, 0, alpha));
    p.fillRect(QRectF(0, 0, w, h), vignette);
}

} // namespace

QImage boardBackground(int width, int height, std::uint32_t seed)
{
    QImage img(width, height, QImage::Format_RGB32);
    {
        QPainter p(&img);
        prepare(p);
        paintBase(p, width, height, 0);
        paintLattice(p, width, height, 34.0, 9, 22);
        paintVignette(p, width, height, 120);
    }
    dither(img, seed, 1);
    return img;
}

QImage trayBackground(int width, int height, std::uint32_t seed)
{
    QImage img(width, height, QImage::Format_RGB32);
    {
        QPainter p(&img);
        prepare(p);
        paintBase(p, width, height, 22);
        paintLattice(p, width, height, 22.0, 6, 14);
        paintVignette(p, width, height, 70);

        // Inset edge on the left: a soft shadow falling into the panel,
        // bounded by a dark groove and a thin highlight.
        QLinearGradient shadow(0, 0, 18, 0);
        shadow.setColorAt(0.0, QColor(0, 0, 0, 120));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, 18, height), shadow);
        p.fillRect(QRectF(0, 0, 2, height), QColor(4, 10, 18, 230));
        p.fillRect(QRectF(2, 0, 1, height), QColor(255, 255, 255, 38));

        // A hair-thin highlight along the top edge completes the inset look.
        p.fillRect(QRectF(2, 0, width - 2, 1), QColor(255, 255, 255, 20));
    }
    dither(img, seed, 1);
    return img;
}

} // namespace md
