// The scalable desktop icon as a Qt desktop loads it (the window switcher, a
// task bar): Qt's SVG reader draws it, and it shows the same two cards as
// the bitmap icon.
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString Source = QStringLiteral(KORVAN_TESTS_DIR "/..");

// The picture on white, so that transparent pixels compare as the ground.
QImage OnWhite(const QImage& image)
{
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(argb.pixel(x, y));
            const double a = c.alphaF();
            white.setPixel(x, y, qRgb(int(c.red() * a + 255 * (1 - a)), int(c.green() * a + 255 * (1 - a)),
                                      int(c.blue() * a + 255 * (1 - a))));
        }
    return white;
}

// Catches a scalable icon that Qt cannot read (no reader for it, broken
// markup) or that draws something other than the bitmap icon.
TEST(IconTest, QtReadsTheScalableIconAndItLooksLikeTheBitmapIcon)
{
    QImageReader reader(Source + QStringLiteral("/packaging/korvan-memo.svg"));
    reader.setScaledSize(QSize(64, 64));
    const QImage svg = reader.read();
    ASSERT_FALSE(svg.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(svg.size(), QSize(64, 64));

    QImage png(Source + QStringLiteral("/app/pictures/icon256.png"));
    ASSERT_FALSE(png.isNull());
    png = png.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage a = OnWhite(svg), b = OnWhite(png);
    double sum = 0, drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            drawn += p != qRgb(255, 255, 255);
        }
    EXPECT_GT(drawn, 64 * 64 / 4) << "most of the icon is empty";
    EXPECT_LT(sum / (64 * 64 * 3), 16.0) << "the scalable icon differs from the bitmap icon";
}

}  // namespace
