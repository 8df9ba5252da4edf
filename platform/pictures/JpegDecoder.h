// The pieces of one JPEG decode through libjpeg, shared by the files that
// hold them: the header, the limits, the rows. libjpeg leaves a decode on
// any error by longjmp to the frame that set up its error manager, so none
// of these functions keeps an object with a destructor alive while it calls
// into libjpeg.
#pragma once

#include <QImage>
#include <QSize>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <string>

#include <jpeglib.h>

namespace platform::jpeg {

// libjpeg's error manager with the way out of a decode that failed.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
    // Written on the way to longjmp and read after it: volatile keeps the
    // value defined across the jump.
    volatile int code = 0;
    bool inHeader = false;
};

// Sets up the decoder with `mgr` as its error manager: errors, fatal
// warnings and a stream of too many scans leave by longjmp to mgr.escape with
// the decoder's error number in mgr.code.
void InstallErrorManager(jpeg_decompress_struct& cinfo, ErrorManager& mgr, jpeg_progress_mgr& progress);
// Leaves the decode with `code`.
[[noreturn]] void EscapeWith(jpeg_decompress_struct& cinfo, int code);

// Reads the header of the `size` bytes at `data`, keeping the text of the
// first comment marker (the name the picture carries) in *comment.
void ReadHeader(jpeg_decompress_struct& cinfo, ErrorManager& mgr, const unsigned char* data, size_t size,
                std::string* comment);

// Side of a picture decoded at eighths/8 of its size.
long long ScaledSide(long long side, int eighths);
// The scale, in eighths, at which a picture of width × height is decoded to
// be shown at `shownAt`; 0 when it is over the limits even at 1/8.
int ChooseEighths(long long width, long long height, QSize shownAt);
// Sets the scale for `shownAt` after the header, refusing (by EscapeWith)
// what would need too much memory before any is taken for it.
void ApplyLimits(jpeg_decompress_struct& cinfo, QSize shownAt);

// Decodes the rows into *pixels, three bytes a pixel, and ends the decode.
void ReadRows(jpeg_decompress_struct& cinfo, QImage* pixels);

}  // namespace platform::jpeg
