/*
 * Shared drawing and output helpers: colour mixing, path building and stroking, blur and noise on
 * finished images, and encoding to JPEG or PNG. Shapes are built as painter paths and then filled
 * or stroked through a painter the caller supplies. The image operations work in place and may
 * change the pixel format of the image they are given. The save functions create the target
 * directory, print a line for each file and end the process with status 1 on a reported error, so
 * callers get no result to check.
 */
#include "paint.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace md {

// Interpolates linearly per channel, alpha included: t = 0 gives a, t = 1 gives b, and black to
// white at 0.25 gives 0.25 in red, green and blue. t is not clamped, so keep it within 0 to 1.
QColor mix(const QColor &a, const QColor &b, double t)
{
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    QColor c;
    c.setRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
              float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
    return c;
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

void fillStroke(QPainter &p, const QPainterPath &path, const QBrush &fill, const QColor &outline,
                double width)
{
    // The fill goes first so that the outline lies on top. The stroke is centred on the path, so
    // half its width reaches outside the shape.
    p.fillPath(path, fill);
    // Zero means no outline; the test is needed because Qt draws a pen of width 0 as a thin
    // cosmetic line.
    if (width > 0) {
        QPen pen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
    }
}

void strokePath(QPainter &p, const QPainterPath &path, const QColor &color, double width,
                Qt::PenCapStyle cap)
{
    QPen pen(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
    p.strokePath(path, pen);
}

void strokeLine(QPainter &p, QPointF a, QPointF b, const QColor &color, double width,
                Qt::PenCapStyle cap)
{
    QPainterPath path(a);
    path.lineTo(b);
    strokePath(p, path, color, width, cap);
}

QPainterPath circle(QPointF c, double r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QPainterPath ellipse(QPointF c, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

QPainterPath roundRect(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : pts) {
        // Without this move the path would start at the origin and gain an extra edge from there.
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

namespace {

// One horizontal or vertical box-blur pass over premultiplied ARGB32 pixels.
void boxPass(std::vector<std::uint32_t> &px, int w, int h, int radius, bool horizontal)
{
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    // The results overwrite px while the window still has to subtract original values, so each
    // line is read from a copy.
    std::vector<std::uint32_t> line(n);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> std::uint32_t & {
            return horizontal ? px[std::size_t(l) * w + i] : px[std::size_t(i) * w + l];
        };
        for (int i = 0; i < n; ++i)
            line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Pixels beyond the edge count as transparent black, while the divisor stays the full
            // window size. Opaque borders therefore fade: with radius 1, the first pixel of a row
            // of 255s becomes (510 + 1) / 3 = 170.
            if (i < 0 || i >= n)
                return;
            const std::uint32_t v = line[i];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((v >> (8 * c)) & 0xFF);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, +1);
        const int div = 2 * radius + 1;
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = 0;
            // Adding half the divisor rounds to nearest. An average of bytes cannot exceed 255, so
            // no channel spills into its neighbour.
            for (int c = 0; c < 4; ++c)
                v |= std::uint32_t((sum[c] + div / 2) / div) << (8 * c);
            at(i) = v;
            // Slides the window one pixel on by dropping its left end and adding the next on the
            // right, so the cost per pixel does not depend on the radius.
            add(i - radius, -1);
            add(i + radius + 1, +1);
        }
    }
}

} // namespace

void blur(QImage &img, int radius)
{
    if (radius <= 0)
        return;
    // Averaging premultiplied values keeps the hidden colour of transparent pixels from bleeding
    // into the result.
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width();
    const int h = img.height();
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t *>(img.constScanLine(y)), w,
                    px.begin() + std::ptrdiff_t(y) * w);
    // Three rounds of box blur come close to a Gaussian. Each one spreads a pixel by up to radius,
    // so leave a margin of 3 * radius around content that must not be cut off.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w, h, radius, true);
        boxPass(px, w, h, radius, false);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + std::ptrdiff_t(y) * w, w,
                    reinterpret_cast<std::uint32_t *>(img.scanLine(y)));
}

void dither(QImage &img, std::uint32_t seed, int amplitude)
{
    // This format has no alpha, so transparency is lost here.
    img = img.convertToFormat(QImage::Format_RGB32);
    Rng rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Maps the random number to -amplitude ... +amplitude: with amplitude 2, the remainder
            // 0 to 4 becomes -2 to 2. The amplitude must not be negative. One offset serves all
            // three channels, so the noise changes brightness rather than tint, apart from
            // clamping.
            const int d = int(rng.next() % unsigned(2 * amplitude + 1)) - amplitude;
            auto clamp = [](int v) { return std::clamp(v, 0, 255); };
            row[x] = qRgb(clamp(qRed(row[x]) + d), clamp(qGreen(row[x]) + d),
                          clamp(qBlue(row[x]) + d));
        }
    }
}

namespace {

void write(const QImage &img, const QString &path, const char *format, int quality)
{
    // The image writer does not create missing directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(img)) {
        std::fprintf(stderr, "make-data: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
    std::printf("  %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
}

} // namespace

void saveJpeg(const QImage &img, const QString &path)
{
    write(img.convertToFormat(QImage::Format_RGB32), path, "jpeg", 90);
}

void saveJpeg(const QImage &img, const QString &path, const QString &name)
{
    // Encoded into memory first, because the comment segment has to be inserted into the finished
    // byte stream before it goes to disk.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(img.convertToFormat(QImage::Format_RGB32))) {
        std::fprintf(stderr, "make-data: cannot encode %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
    // The comment goes right after the start marker and the JFIF header
    // (APP0), which must stay first: FF FE, a two-byte big-endian length
    // that counts itself, then the text.
    const QByteArray text = name.toUtf8();
    QByteArray marker("\xFF\xFE", 2);
    // Counts UTF-8 bytes, not characters, so an umlaut adds two. Four bytes of text give length 6,
    // stored as 00 06. Two bytes can hold at most 65535, which limits the text to 65533 bytes.
    const int length = int(text.size()) + 2;
    marker.append(char(length >> 8)).append(char(length & 0xFF)).append(text);
    // Offset 2 is just behind the two-byte start marker, and is used as it stands when no APP0
    // segment follows.
    qsizetype at = 2;
    if (jpeg.size() > 6 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    jpeg.insert(at, marker);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "make-data: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("  %s (%dx%d, \"%s\")\n", qPrintable(path), img.width(), img.height(),
                text.constData());
}

void savePng(const QImage &img, const QString &path)
{
    // Compression level 9 ("quality" 0 in Qt's terms) for small files.
    write(img, path, "png", 0);
}

} // namespace md
