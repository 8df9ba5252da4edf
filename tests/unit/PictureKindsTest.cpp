// Which pictures the loader shows and which it refuses. libjpeg warns about
// many things and goes on decoding; the warnings that mean the pixels are
// incomplete or wrong refuse the picture with the warning's number, the ones
// about the header alone do not. Every fixture is made here, with libjpeg's
// encoder, from a pattern of colour blocks whose colours are known, so that a
// picture that is shown is also checked against those colours.
//
// The warnings, by number (libjpeg 6.2 API):
//   114 unknown Adobe colour transform            shown  (made below)
//   115 inconsistent progression sequence         refused (made below)
//   116 extraneous bytes before a marker          shown between header segments,
//                                                 refused within the picture data (made below)
//   117 premature end of a data segment           refused (made below)
//   118 bad Huffman code                          refused (made below)
//   119 unknown JFIF revision                     shown  (made below)
//   120 premature end of the file                 refused (made below)
//   121 wrong restart marker, must resync         refused (made below)
//   122 odd scan parameters for a sequential scan shown  (made below)
//   123 too many scanlines read                   refused: only a caller's fault, never a file's
//   126 bad arithmetic code                       refused: no file made here aims at it
//   127 bad ICC marker                            shown: only raised when the profile is read,
//                                                 which the loader never does
#include "support/Program.h"

#include "platform/core/Error.h"
#include "platform/pictures/JpegImage.h"

#include <QColor>
#include <QImage>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using platform::JpegImage;

namespace {

constexpr int Block = 16;

// The colours of the pattern, left to right, one block each, repeated down.
const QColor patternColours[] = {Qt::red, Qt::green, Qt::blue, Qt::white, Qt::black, QColor(200, 120, 40)};
constexpr int patternCount = sizeof patternColours / sizeof patternColours[0];

// Inks, one block each: cyan, magenta, yellow, black, none; and the light
// they let through.
struct Ink {
    int c, m, y, k;
    QColor seen;
};
const Ink inks[] = {{255, 0, 0, 0, QColor(0, 255, 255)},
                    {0, 255, 0, 0, QColor(255, 0, 255)},
                    {0, 0, 255, 0, QColor(255, 255, 0)},
                    {0, 0, 0, 255, QColor(0, 0, 0)},
                    {0, 0, 0, 0, QColor(255, 255, 255)}};
constexpr int inkCount = sizeof inks / sizeof inks[0];

enum class Colours { Rgb, Cmyk, AdobeCmyk, AdobeYcck };

struct Encoding {
    int width = Block * patternCount;
    int height = 2 * Block;
    Colours colours = Colours::Rgb;
    bool progressive = false;
    int restartRows = 0;  // a restart marker after this many MCU rows
    int jfifMajor = 1, jfifMinor = 1;
    int adobeTransform = -1;  // write an Adobe marker with this transform instead of JFIF
    int quality = 95;
    int block = Block;  // width of one colour block
};

// The picture of `e` as JPEG bytes.
Bytes Encode(const Encoding& e)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(e.width);
    cinfo.image_height = static_cast<JDIMENSION>(e.height);
    const bool cmyk = e.colours != Colours::Rgb;
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, e.quality, TRUE);
    if (e.colours == Colours::AdobeYcck)
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    cinfo.write_Adobe_marker = e.colours == Colours::AdobeCmyk || e.colours == Colours::AdobeYcck;
    cinfo.JFIF_major_version = static_cast<UINT8>(e.jfifMajor);
    cinfo.JFIF_minor_version = static_cast<UINT8>(e.jfifMinor);
    if (e.adobeTransform >= 0)
        cinfo.write_JFIF_header = FALSE;  // a JFIF marker would make the decoder ignore the transform
    if (e.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = e.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    if (e.adobeTransform >= 0) {
        const JOCTET adobe[] = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, static_cast<JOCTET>(e.adobeTransform)};
        jpeg_write_marker(&cinfo, JPEG_APP0 + 14, adobe, sizeof adobe);
    }
    std::vector<JSAMPLE> row(static_cast<size_t>(e.width) * cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < e.width; ++x) {
            JSAMPLE* px = &row[static_cast<size_t>(x) * cinfo.input_components];
            if (cmyk) {
                const Ink& ink = inks[(x / e.block) % inkCount];
                // Adobe's files hold the inks inverted.
                const bool inverted = e.colours != Colours::Cmyk;
                for (int i = 0; i < 4; ++i) {
                    const int v = (&ink.c)[i];
                    px[i] = static_cast<JSAMPLE>(inverted ? 255 - v : v);
                }
            } else {
                const QColor& c = patternColours[(x / e.block) % patternCount];
                px[0] = static_cast<JSAMPLE>(c.red());
                px[1] = static_cast<JSAMPLE>(c.green());
                px[2] = static_cast<JSAMPLE>(c.blue());
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// ---- Damage done to a stream, by its marker segments ----------------------

// Offset of the n-th (0-based) marker `code` (0xFFcode), or npos.
size_t FindMarker(const Bytes& b, unsigned char code, int n = 0)
{
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code && n-- == 0)
            return i;
    return std::string::npos;
}

// Offset of the first entropy-coded byte of the n-th scan.
size_t ScanData(const Bytes& b, int n = 0)
{
    const size_t sos = FindMarker(b, 0xDA, n);
    return sos + 2 + ((b[sos + 2] << 8) | b[sos + 3]);
}

Bytes FirstHalf(Bytes b)
{
    b.resize(b.size() / 2);
    return b;
}

// A stretch of the first scan's data turned into all one bits (each 0xFF
// stuffed with 0x00, as in the stream): no Huffman code is that long.
Bytes OnesInData(Bytes b)
{
    const size_t at = ScanData(b) + 40;
    for (size_t i = at; i < at + 40; i += 2) {
        b[i] = 0xFF;
        b[i + 1] = 0x00;
    }
    return b;
}

// A marker in the middle of the first scan's data.
Bytes MarkerInData(Bytes b)
{
    const size_t at = ScanData(b) + (b.size() - ScanData(b)) / 3;
    b[at] = 0xFF;
    b[at + 1] = 0xD9;
    return b;
}

// The first restart marker numbered as if one were missing.
Bytes WrongRestartMarker(Bytes b)
{
    const size_t rst = FindMarker(b, 0xD0);
    b[rst + 1] = 0xD3;
    return b;
}

// Bytes of no meaning before the first restart marker: the interval holds
// more data than its blocks took.
Bytes BytesBeforeRestartMarker(Bytes b)
{
    const size_t rst = FindMarker(b, 0xD0);
    b.insert(b.begin() + static_cast<long>(rst), 64, 0x12);
    return b;
}

// Bytes of no meaning between two segments of the header.
Bytes BytesBetweenHeaderSegments(Bytes b)
{
    const size_t sof = FindMarker(b, 0xC0);
    b.insert(b.begin() + static_cast<long>(sof), {0x12, 0x34, 0x56});
    return b;
}

// The first scan of a progressive stream claims to refine a pass that never
// came: its successive-approximation high bit set to 2.
Bytes RefinementFirst(Bytes b)
{
    const size_t sos = FindMarker(b, 0xDA);
    const size_t ahal = sos + 2 + ((b[sos + 2] << 8) | b[sos + 3]) - 1;
    b[ahal] = static_cast<unsigned char>((2 << 4) | (b[ahal] & 0x0F));
    return b;
}

// A sequential scan whose spectral selection end says 0 instead of 63.
Bytes SpectralEndZero(Bytes b)
{
    const size_t sos = FindMarker(b, 0xDA);
    const size_t se = sos + 2 + ((b[sos + 2] << 8) | b[sos + 3]) - 2;
    b[se] = 0;
    return b;
}

// ---- The table ------------------------------------------------------------

enum class Pattern { Colours, Inks, None };

struct Kind {
    const char* name;
    std::function<Bytes()> make;
    QSize shownAt;       // the control's size in device pixels; empty: own size
    std::string error;   // "" when shown
    QSize decodedSize;   // when shown
    Pattern pattern;     // what the shown picture must look like
    int block = Block;   // the pattern's block width in the full-size picture
};

// The encodings the kinds below start from, each as it differs from the plain one.
const Encoding plain{};
const Encoding withRestarts{.height = 8 * Block, .restartRows = 1};
const Encoding progressive{.progressive = true};
const Encoding jfif201{.jfifMajor = 2, .jfifMinor = 1};
const Encoding unknownAdobeTransform{.adobeTransform = 7};
const Encoding cameraPhoto{.width = 6000, .height = 4000, .quality = 75, .block = 1000};
Encoding InkPicture(Colours colours) { return {.width = Block * inkCount, .colours = colours}; }

std::string Refused(int code) { return "JPEG error #" + std::to_string(code); }

const QSize own;
const QSize pattern(Block * patternCount, 2 * Block);

std::vector<Kind> kinds()
{
    return {
        {"Baseline", [] { return Encode(plain); }, own, "", pattern, Pattern::Colours},
        {"Jfif201", [] { return Encode(jfif201); }, own, "", pattern, Pattern::Colours},
        {"UnknownAdobeTransform", [] { return Encode(unknownAdobeTransform); }, own, "", pattern,
         Pattern::Colours},
        {"SequentialScanWithOddSpectralEnd", [] { return SpectralEndZero(Encode(plain)); }, own, "", pattern,
         Pattern::Colours},
        {"BytesBetweenHeaderSegments", [] { return BytesBetweenHeaderSegments(Encode(plain)); }, own, "",
         pattern, Pattern::Colours},
        {"PlainCmyk", [] { return Encode(InkPicture(Colours::Cmyk)); }, own, "", QSize(Block * inkCount, 2 * Block),
         Pattern::Inks},
        {"AdobeInvertedCmyk", [] { return Encode(InkPicture(Colours::AdobeCmyk)); }, own, "",
         QSize(Block * inkCount, 2 * Block), Pattern::Inks},
        {"AdobeYcck", [] { return Encode(InkPicture(Colours::AdobeYcck)); }, own, "",
         QSize(Block * inkCount, 2 * Block), Pattern::Inks},
        // A camera photo: for a 100 x 100 card at 1/8, 750 x 500; at its own
        // size the largest eighth within MaxPixels, 6/8.
        {"CameraPhotoOnACard", [] { return Encode(cameraPhoto); }, QSize(100, 100), "", QSize(750, 500),
         Pattern::Colours, 1000},
        {"CameraPhotoAtOwnSize", [] { return Encode(cameraPhoto); }, own, "", QSize(4500, 3000),
         Pattern::Colours, 1000},
        {"Truncated", [] { return FirstHalf(Encode(plain)); }, own, Refused(JWRN_JPEG_EOF), {}, Pattern::None},
        {"TruncatedProgressive", [] { return FirstHalf(Encode(progressive)); }, own, Refused(JWRN_JPEG_EOF), {},
         Pattern::None},
        {"BadHuffmanCode", [] { return OnesInData(Encode(plain)); }, own, Refused(JWRN_HUFF_BAD_CODE), {},
         Pattern::None},
        {"MarkerInsideData", [] { return MarkerInData(Encode(plain)); }, own, Refused(JWRN_HIT_MARKER), {},
         Pattern::None},
        {"WrongRestartMarker", [] { return WrongRestartMarker(Encode(withRestarts)); }, own,
         Refused(JWRN_MUST_RESYNC), {}, Pattern::None},
        {"BytesBeforeRestartMarker", [] { return BytesBeforeRestartMarker(Encode(withRestarts)); }, own,
         Refused(JWRN_EXTRANEOUS_DATA), {}, Pattern::None},
        {"InconsistentProgression", [] { return RefinementFirst(Encode(progressive)); }, own,
         Refused(JWRN_BOGUS_PROGRESSION), {}, Pattern::None},
    };
}

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

bool Near(QRgb got, const QColor& want, int tolerance)
{
    return std::abs(qRed(got) - want.red()) <= tolerance && std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance;
}

}  // namespace

static_assert(JWRN_ADOBE_XFORM == 114 && JWRN_JFIF_MAJOR == 119 && JWRN_JPEG_EOF == 120,
              "warning numbers of the libjpeg 6.2 API");

class PictureKinds : public ProgramTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(PictureKinds, ShownWithItsColoursOrRefusedWithTheWarningsNumber)
{
    const Kind& kind = GetParam();
    const Bytes bytes = kind.make();
    const fs::path file = Scratch() / "Data/Pics/kind.jpg";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    JpegImage jpeg;
    std::string error;
    try {
        jpeg.LoadFromFile("Data\\Pics\\kind.jpg", kind.shownAt);
    } catch (const platform::Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, kind.error);
    if (!kind.error.empty()) {
        EXPECT_TRUE(jpeg.Empty());
        return;
    }
    const QImage& p = jpeg.Picture();
    ASSERT_EQ(p.size(), kind.decodedSize);
    // The centre of every block in the top row shows the block's colour.
    const int blocks = kind.pattern == Pattern::Inks ? inkCount : patternCount;
    const double toPicture = static_cast<double>(p.width()) / (blocks * kind.block);
    for (int b = 0; b < blocks; ++b) {
        const int x = static_cast<int>((b * kind.block + kind.block / 2) * toPicture);
        const int y = static_cast<int>(Block / 2 * toPicture);
        const QColor want = kind.pattern == Pattern::Inks ? inks[b].seen : patternColours[b];
        EXPECT_TRUE(Near(p.pixel(x, y), want, 12))
            << "block " << b << " at " << x << "," << y << ": got " << QColor(p.pixel(x, y)).name().toStdString()
            << ", want " << want.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PictureKinds, ::testing::ValuesIn(kinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// A progressive stream is held as the coefficients of the whole picture at
// full size, whatever the scale it is shown at. At 4:2:0 that is 3 bytes a
// pixel: 8192 x 8192 needs exactly MaxCoefficientBytes and is decoded (the
// small file then fails on its data); one more row of blocks is refused
// from the header.
TEST(PictureLimits, ProgressiveCoefficientsJustInsideAndJustOutside)
{
    static_assert(8192LL * 8192 * 3 == JpegImage::MaxCoefficientBytes);
    const Bytes small = Encode(progressive);
    const auto declaring = [&small](int width, int height) {
        Bytes b = small;
        const size_t sof = FindMarker(b, 0xC2);
        b[sof + 5] = static_cast<unsigned char>(height >> 8);
        b[sof + 6] = static_cast<unsigned char>(height & 0xFF);
        b[sof + 7] = static_cast<unsigned char>(width >> 8);
        b[sof + 8] = static_cast<unsigned char>(width & 0xFF);
        return b;
    };
    const auto outcome = [](const Bytes& b) -> std::string {
        try {
            JpegImage::Decode(b.data(), b.size(), QSize(100, 100));
        } catch (const platform::Error& e) {
            return e.what();
        }
        return {};
    };
    const std::string tooBig = Refused(JERR_IMAGE_TOO_BIG);
    const std::string inside = outcome(declaring(8192, 8192));
    EXPECT_NE(inside, tooBig);
    EXPECT_NE(inside, "");
    EXPECT_EQ(outcome(declaring(8192, 8208)), tooBig);
    EXPECT_EQ(outcome(declaring(8208, 8192)), tooBig);
}
