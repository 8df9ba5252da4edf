// The picture's rows, decoded three bytes a pixel as libjpeg gives them;
// four-component pictures (CMYK) converted row by row.
#include "JpegDecoder.h"

#include <jerror.h>

namespace platform::jpeg {

namespace {

// Adobe's CMYK (and the YCCK it is stored as) holds the inks inverted: 255
// is no ink. Without the Adobe marker 255 is full ink.
void cmykRowToRgb(const JSAMPLE* cmyk, uchar* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, out += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now each value is the share of light the ink lets through.
        out[0] = static_cast<uchar>((c * k + 127) / 255);
        out[1] = static_cast<uchar>((m * k + 127) / 255);
        out[2] = static_cast<uchar>((y * k + 127) / 255);
    }
}

}  // namespace

void ReadRows(jpeg_decompress_struct& cinfo, QImage* pixels)
{
    // Held as three bytes a pixel, as libjpeg gives them: a JPEG has no
    // transparency, and a fourth byte would make every picture the game
    // keeps a third larger. Painting converts the rows it draws, which costs
    // little next to what the window shows.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *pixels = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                     QImage::Format_RGB888);
    if (pixels->isNull())
        EscapeWith(cinfo, JERR_OUT_OF_MEMORY);
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk)  // in libjpeg's pool, so that it goes with the decoder on any exit
        cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             cinfo.output_width * 4, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        if (cmyk) {
            jpeg_read_scanlines(&cinfo, cmykRow, 1);
            cmykRowToRgb(cmykRow[0], pixels->scanLine(y), cinfo.output_width, inverted);
        } else {
            JSAMPROW row = pixels->scanLine(y);
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    jpeg_finish_decompress(&cinfo);
}

}  // namespace platform::jpeg
