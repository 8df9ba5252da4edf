// The built-in pictures. The logo and icon are compiled in as pixels; the
// button words are drawn here.
#include "Pictures.h"

#include "platform/ui/desktop/ScreenFit.h"

#include <QFont>
#include <QHash>
#include <QPainter>

#include <cmath>

// Made at build time from app/pictures/*.png (korvan_embed_picture).
extern const int logo_2x_width, logo_2x_height;
extern const unsigned int logo_2x_pixels[];
extern const int icon32_width, icon32_height;
extern const unsigned int icon32_pixels[];

namespace {

// A picture over the pixels compiled into the program: nothing is read or
// decoded, and the pixels are copied only if someone changes them.
QImage builtIn(const unsigned int* pixels, int width, int height)
{
    return QImage(reinterpret_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32);
}

}  // namespace

QImage LogoPicture()
{
    // One picture for every window that shows the logo, so that what they
    // make of it (its keyed copy) can be shared as well.
    static const QImage logo = [] {
        QImage image = builtIn(logo_2x_pixels, logo_2x_width, logo_2x_height);
        image.setDevicePixelRatio(2.0);
        return image;
    }();
    return logo;
}

QImage IconPicture() { return builtIn(icon32_pixels, icon32_width, icon32_height); }

QImage WordPicture(const QString& word)
{
    // Each word is drawn once for the run, at the pixel ratio of the
    // sharpest screen present, and shared by every button that shows it,
    // together with what the button makes of it (its keyed copy).
    static auto* drawn = new QHash<QString, QImage>;  // lives as long as the process
    const int scale = static_cast<int>(std::ceil(platform::SharpestScreenRatio()));
    if (const auto known = drawn->constFind(word); known != drawn->cend() && known->devicePixelRatio() == scale)
        return *known;
    QImage image(244 * scale, 35 * scale, QImage::Format_RGB32);
    image.fill(QColor(220, 221, 223));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Open Sans"));
    font.setBold(true);
    font.setPixelSize(14 * scale);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, word);
    p.end();
    image.setDevicePixelRatio(scale);
    drawn->insert(word, image);
    return image;
}
