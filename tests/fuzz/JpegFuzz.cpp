// Fuzz target for the picture loader: any bytes either decode into a picture
// within the size limits or fail with the decoder's "JPEG error #n".
#include "platform/core/Error.h"
#include "platform/pictures/JpegImage.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

using platform::JpegImage;

namespace {

// "JPEG error #n" with n one of the decoder's message codes.
bool isJpegError(const std::string& text)
{
    const std::string prefix = "JPEG error #";
    if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size())
        return false;
    int n = 0;
    for (size_t i = prefix.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || n > 1000)
            return false;
        n = n * 10 + (text[i] - '0');
    }
    return n > 0 && n < JMSG_LASTMSGCODE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The size the picture is shown at varies with the input's length, so
    // that scaled decoding (1/8 to 8/8) is fuzzed beside the full size.
    static const QSize shownAt[] = {QSize(), QSize(100, 100), QSize(1, 1), QSize(333, 222)};
    try {
        const QImage picture = JpegImage::Decode(data, size, shownAt[size % 4]);
        if (picture.isNull() || picture.depth() < 24 || picture.width() > JpegImage::MaxSide ||
            picture.height() > JpegImage::MaxSide ||
            static_cast<long long>(picture.width()) * picture.height() > JpegImage::MaxPixels)
            std::abort();
        // Read every row, so that a row the decoder left short is noticed.
        unsigned sum = 0;
        const int rowBytes = picture.width() * (picture.depth() / 8);
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* row = picture.constScanLine(y);
            for (int x = 0; x < rowBytes; ++x)
                sum += row[x];
        }
        volatile unsigned sink = sum;
        (void)sink;
    } catch (const platform::Error& e) {
        if (!isJpegError(e.what()))
            std::abort();
    }
    return 0;
}
