// Small drawing helpers shared by all picture generators.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdint>

namespace md {

// A tiny deterministic random generator (xorshift32). We never use the clock
// or std::random_device, so every run produces the same bytes.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t s_;
};

// Linear blend: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor &a, const QColor &b, double t);
QColor withAlpha(QColor c, int alpha);

// A painter with antialiasing and smooth transforms switched on.
void prepare(QPainter &p);

// Fills a path and draws its outline on top.
void fillStroke(QPainter &p, const QPainterPath &path, const QBrush &fill,
                const QColor &outline, double width);
// Draws an open stroke with round caps and joins.
void strokePath(QPainter &p, const QPainterPath &path, const QColor &color, double width,
                Qt::PenCapStyle cap = Qt::RoundCap);
void strokeLine(QPainter &p, QPointF a, QPointF b, const QColor &color, double width,
                Qt::PenCapStyle cap = Qt::RoundCap);

QPainterPath circle(QPointF c, double r);
QPainterPath ellipse(QPointF c, double rx, double ry);
QPainterPath roundRect(const QRectF &r, double radius);
QPainterPath polygon(std::initializer_list<QPointF> pts);

// Box blur (three passes approximate a Gaussian) of a premultiplied ARGB image.
void blur(QImage &img, int radius);

// Adds a faint, seeded noise to an opaque image so smooth gradients do not
// show bands after JPEG compression.
void dither(QImage &img, std::uint32_t seed, int amplitude);

// Writers. They create missing folders and abort the program on failure.
void saveJpeg(const QImage &img, const QString &path);
// The same, with `name` (UTF-8) in a comment marker: the picture's name,
// which the game reads to tell a screen-reader user what the card shows.
void saveJpeg(const QImage &img, const QString &path, const QString &name);
void savePng(const QImage &img, const QString &path);

} // namespace md
