// The built-in pictures. The logo and icon are stored as resources; the
// button words are drawn here, at twice their size, so they stay sharp.
#include "Pictures.h"

#include <QFont>
#include <QPainter>

QImage LogoPicture()
{
    QImage logo(QStringLiteral(":/pictures/logo@2x.png"));
    if (!logo.isNull())
        logo.setDevicePixelRatio(2.0);
    return logo;
}

QImage IconPicture() { return QImage(QStringLiteral(":/pictures/icon32.png")); }

QImage WordPicture(const QString& word)
{
    constexpr int scale = 2;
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
    return image;
}
