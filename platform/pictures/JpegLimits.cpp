// How large a picture is decoded: no larger than it is shown, and never over
// the limits of pixels, sides and the coefficients a multi-scan stream keeps.
#include "JpegDecoder.h"

#include "JpegImage.h"

#include <jerror.h>

namespace platform {

namespace jpeg {

long long ScaledSide(long long side, int eighths) { return (side * eighths + 7) / 8; }

// The smallest scale that still covers `shownAt`, or full size for a picture
// shown at its own size; then smaller while the result is over the limits.
//
// libjpeg decodes at up to half size through its own reduced transforms,
// quickly; at 5/8 to 7/8 it works harder than at full size (the start
// window's background: 2.5 ms at 7/8, 1.4 ms whole). A picture that needs
// more than half its size is decoded whole: sooner, and sharper.
int ChooseEighths(long long width, long long height, QSize shownAt)
{
    int eighths = 8;
    if (shownAt.isValid() && !shownAt.isEmpty()) {
        for (eighths = 1; eighths < 8; ++eighths)
            if (ScaledSide(width, eighths) >= shownAt.width() && ScaledSide(height, eighths) >= shownAt.height())
                break;
        if (eighths > 4)
            eighths = 8;
    }
    for (; eighths > 0; --eighths) {
        const long long w = ScaledSide(width, eighths), h = ScaledSide(height, eighths);
        if (w <= JpegImage::MaxSide && h <= JpegImage::MaxSide && w * h <= JpegImage::MaxPixels)
            break;
    }
    return eighths;
}

void ApplyLimits(jpeg_decompress_struct& cinfo, QSize shownAt)
{
    // Refuse what needs too much memory before any is taken for it: the
    // picture even at 1/8, or the coefficients a progressive stream keeps.
    const int eighths = ChooseEighths(cinfo.image_width, cinfo.image_height, shownAt);
    if (eighths == 0)
        EscapeWith(cinfo, JERR_IMAGE_TOO_BIG);
    if (cinfo.progressive_mode) {
        long long coefficientBytes = 0;
        for (int c = 0; c < cinfo.num_components; ++c)
            coefficientBytes += static_cast<long long>(cinfo.comp_info[c].width_in_blocks) *
                                cinfo.comp_info[c].height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
        if (coefficientBytes > JpegImage::MaxCoefficientBytes)
            EscapeWith(cinfo, JERR_IMAGE_TOO_BIG);
    }
    // Other multi-scan streams are held the same way; libjpeg stops them
    // itself when they would need more (JERR_NO_BACKING_STORE).
    cinfo.mem->max_memory_to_use = JpegImage::MaxCoefficientBytes + 32L * 1024 * 1024;
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = 8;
}

}  // namespace jpeg

QSize JpegImage::DecodedSize(QSize full, QSize shownAt)
{
    const int eighths = jpeg::ChooseEighths(full.width(), full.height(), shownAt);
    if (eighths == 0)
        return {};
    return {static_cast<int>(jpeg::ScaledSide(full.width(), eighths)),
            static_cast<int>(jpeg::ScaledSide(full.height(), eighths))};
}

}  // namespace platform
