// JPEG decoding through the IJG API, with errors and warnings turned into
// the program's exceptions by way of setjmp/longjmp.
#include "JpegImage.h"

#include "Error.h"
#include "Paths.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
    // Written on the way to longjmp and read after it: volatile keeps the
    // value defined across the jump.
    volatile int code = 0;
};

[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
    mgr->code = mgr->pub.msg_code;
    std::longjmp(mgr->escape, 1);
}

// libjpeg only warns about a stream that ends early or holds corrupt data and
// then fills the rest with grey. For us any warning means a broken picture.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
        mgr->code = mgr->pub.msg_code;
        std::longjmp(mgr->escape, 1);
    }
}

void onOutput(j_common_ptr) {}

// Called between rows and, while a multi-scan stream is read in, between
// its scans.
void onProgress(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > JpegImage::MaxScans) {
        auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
        mgr->code = JERR_BAD_PROGRESSION;
        std::longjmp(mgr->escape, 1);
    }
}

std::string jpegError(int code) { return "JPEG error #" + std::to_string(code); }

}  // namespace

namespace {

// The text of the stream's first comment marker (COM), where a picture
// carries its name; empty when it has none.
void readComment(j_decompress_ptr cinfo, std::string* comment)
{
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker == JPEG_COM) {
            comment->assign(reinterpret_cast<const char*>(m->data), m->data_length);
            return;
        }
    }
}

// Decodes into *out, and the picture's comment into *comment when asked.
// Returns 0 on success, else the decoder's error number. Kept free of C++
// objects with destructors, since libjpeg leaves it by longjmp; the picture
// and the comment live in the caller's frame.
int decodeInto(const unsigned char* data, size_t size, QImage* out, std::string* comment)
{
    jpeg_decompress_struct cinfo;
    ErrorManager mgr;
    cinfo.err = jpeg_std_error(&mgr.pub);
    mgr.pub.error_exit = onError;
    mgr.pub.emit_message = onMessage;
    mgr.pub.output_message = onOutput;

    if (setjmp(mgr.escape)) {
        jpeg_destroy_decompress(&cinfo);
        return mgr.code;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
    // An empty buffer makes jpeg_mem_src itself raise JERR_INPUT_EMPTY.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (comment)
        jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (comment)
        readComment(&cinfo, comment);

    // Refuse absurd sizes before any memory is taken for them.
    if (cinfo.image_width > JpegImage::MaxSide || cinfo.image_height > JpegImage::MaxSide ||
        static_cast<long long>(cinfo.image_width) * cinfo.image_height > JpegImage::MaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return JERR_IMAGE_TOO_BIG;
    }

    // Decoded straight into the layout the screen uses, so that showing the
    // picture needs no conversion and no second copy.
    cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&cinfo);
    *out = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                  QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return JERR_OUT_OF_MEMORY;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

}  // namespace

QImage JpegImage::Decode(const unsigned char* data, size_t size, std::string* comment)
{
    QImage image;
    std::string text;
    if (const int code = decodeInto(data, size, &image, comment ? &text : nullptr); code != 0)
        throw Error(jpegError(code));
    if (comment)
        *comment = std::move(text);
    return image;
}

void JpegImage::LoadFromFile(const std::string& programPath)
{
    // Plain stdio, so that every failure, opening or reading (a directory in
    // the file's place reads as EISDIR), comes back as errno and is reported
    // in the program's own words, never as a stream library's exception.
    const auto cannotOpen = [&programPath](int err) {
        return Error("Cannot open file \"" + FullPath(programPath) + "\". " + std::strerror(err));
    };
    std::FILE* file = std::fopen(HostPath(programPath).c_str(), "rb");
    if (!file)
        throw cannotOpen(errno);
    std::vector<unsigned char> bytes;
    unsigned char block[64 * 1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    const bool failed = std::ferror(file);
    const int err = errno;
    std::fclose(file);
    if (failed)
        throw cannotOpen(err);
    std::string comment;
    picture_ = Decode(bytes.data(), bytes.size(), &comment);
    comment_ = std::move(comment);
}

}  // namespace platform
