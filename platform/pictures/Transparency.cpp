// Keying out a picture's background colour.
#include "Transparency.h"

#include <QHash>
#include <QPainter>

namespace platform {

namespace {

// Every pixel of the key colour transparent, the rest as it was (a
// picture's own transparency included).
QImage keyOut(const QImage& picture)
{
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    if (keyed.isNull())
        return keyed;
    const QRgb key = keyed.pixel(0, keyed.height() - 1);
    // Bit 0 where the key colour is, 1 elsewhere: drawn as transparent and
    // opaque, it keeps everything but the key.
    QImage kept = keyed.createMaskFromColor(key, Qt::MaskOutColor);
    kept.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)});
    QPainter painter(&keyed);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, kept);
    painter.end();
    return keyed;
}

}  // namespace

QImage KeyOutLowerLeft(const QImage& picture)
{
    // Keyed copies still shown somewhere, by the pixels they were made from:
    // controls that show the same picture (the logo in two windows) share
    // one copy. A copy nobody else holds any more is forgotten.
    static auto* keyedCopies = new QHash<qint64, QImage>;  // lives as long as the process
    keyedCopies->removeIf([](const QHash<qint64, QImage>::iterator it) { return it.value().isDetached(); });
    if (picture.isNull())
        return keyOut(picture);
    const auto known = keyedCopies->constFind(picture.cacheKey());
    if (known != keyedCopies->cend())
        return known.value();
    QImage keyed = keyOut(picture);
    keyedCopies->insert(picture.cacheKey(), keyed);
    return keyed;
}

}  // namespace platform
