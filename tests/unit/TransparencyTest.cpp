// Keyed copies: every pixel of the lower-left pixel's colour left out and
// every other pixel kept, judged pixel by pixel against the picture it was
// made from; one copy shared by controls that show the same picture, and a
// fresh one once that picture changes.
#include "platform/pictures/Transparency.h"

#include <QImage>

#include <gtest/gtest.h>

using platform::KeyOutLowerLeft;

namespace {

// A 3 × 2 picture whose lower-left pixel is grey; `other` paints the rest.
QImage picture(QRgb other)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(other);
    image.setPixel(0, 1, qRgb(220, 221, 223));
    image.setPixel(2, 0, qRgb(220, 221, 223));
    return image;
}

// Whether `keyed` is `source` with the lower-left colour fully transparent.
void expectKeyed(const QImage& source, const QImage& keyed)
{
    ASSERT_EQ(keyed.size(), source.size());
    const QRgb key = source.pixel(0, source.height() - 1);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb was = source.pixel(x, y);
            if (was == key)
                EXPECT_EQ(qAlpha(keyed.pixel(x, y)), 0) << x << "," << y;
            else
                EXPECT_EQ(keyed.pixel(x, y), was) << x << "," << y;
        }
}

}  // namespace

TEST(Transparency, TheSamePictureGivesOneSharedKeyedCopy)
{
    const QImage logo = picture(qRgb(10, 20, 30));
    const QImage first = KeyOutLowerLeft(logo);
    const QImage second = KeyOutLowerLeft(logo);
    expectKeyed(logo, first);
    EXPECT_EQ(first.constBits(), second.constBits());
}

TEST(Transparency, AChangedPictureGetsAKeyedCopyOfItsNewPixels)
{
    QImage shown = picture(qRgb(10, 20, 30));
    const QImage before = KeyOutLowerLeft(shown);
    shown.setPixel(1, 1, qRgb(200, 0, 0));
    const QImage after = KeyOutLowerLeft(shown);
    expectKeyed(shown, after);
    EXPECT_EQ(after.pixel(1, 1), qRgb(200, 0, 0));
    // The copy handed out before is left as it was.
    EXPECT_EQ(before.pixel(1, 1), qRgb(10, 20, 30));
}

TEST(Transparency, APictureCopiedPixelForPixelIsKeyedAlike)
{
    const QImage original = picture(qRgb(1, 2, 3));
    const QImage copy = original.copy();
    expectKeyed(copy, KeyOutLowerLeft(copy));
    expectKeyed(original, KeyOutLowerLeft(original));
}
