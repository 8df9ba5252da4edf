// Keying out a picture's background colour.
#include "Transparency.h"

namespace platform {

// Works on a converted copy, so the caller's picture stays unchanged; a null picture comes back
// null.
QImage KeyOutLowerLeft(const QImage& picture)
{
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    if (keyed.isNull())
        return keyed;
    // Read before the loop, which clears this pixel too; only exact matches, alpha included,
    // become transparent.
    const QRgb key = keyed.pixel(0, keyed.height() - 1);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return keyed;
}

}  // namespace platform
