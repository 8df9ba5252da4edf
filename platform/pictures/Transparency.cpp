// Keying out a picture's background colour.
#include "Transparency.h"

#include <QHash>

namespace platform {

namespace {

QImage keyOut(const QImage& picture)
{
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    if (keyed.isNull())
        return keyed;
    const QRgb key = keyed.pixel(0, keyed.height() - 1);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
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
