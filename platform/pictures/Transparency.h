// Pictures drawn transparent the old way: the colour of the lower-left pixel
// is the picture's background and is left out.
#pragma once

#include <QImage>

namespace platform {

// A copy of the picture in which every pixel of the lower-left pixel's
// colour is fully transparent.
QImage KeyOutLowerLeft(const QImage& picture);

}  // namespace platform
