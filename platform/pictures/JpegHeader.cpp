// The start of a decode: libjpeg's errors and warnings turned into a way out
// with the decoder's error number, and the header with the picture's name.
#include "JpegDecoder.h"

#include "JpegImage.h"

#include <cstring>

#include <jerror.h>

namespace platform {

bool JpegImage::WarningIsFatal(int code, bool inHeader)
{
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
        // Bytes of no meaning before a marker: harmless between the header's
        // segments; within the picture data, left over at the end of a
        // restart interval, a sign that the data was not decoded as written.
        return !inHeader;
    case JWRN_JFIF_MAJOR:      // a JFIF revision other than 1.xx: the header is read all the same
    case JWRN_ADOBE_XFORM:     // an unknown Adobe transform: the colours are taken from the component count
    case JWRN_NOT_SEQUENTIAL:  // odd spectral parameters in a sequential scan: decoded as sequential
    case JWRN_BOGUS_ICC:       // a colour profile that can't be read: the picture is shown without it
        return false;
    default:                   // truncation, corrupt entropy data and anything unknown
        return true;
    }
}

namespace jpeg {

namespace {

[[noreturn]] void escape(j_common_ptr cinfo, int code)
{
    auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
    mgr->code = code;
    std::longjmp(mgr->escape, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo)
{
    int code = cinfo->err->msg_code;
    // The working memory libjpeg may use is spent: a picture too large.
    if (code == JERR_NO_BACKING_STORE)
        code = JERR_IMAGE_TOO_BIG;
    escape(cinfo, code);
}

// libjpeg only warns about a stream that ends early or holds corrupt data and
// then fills the rest with grey: such a warning refuses the picture. The
// warnings that concern the header alone are let pass.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 &&
        JpegImage::WarningIsFatal(cinfo->err->msg_code, reinterpret_cast<ErrorManager*>(cinfo->err)->inHeader))
        escape(cinfo, cinfo->err->msg_code);
}

void onOutput(j_common_ptr) {}

// Called between rows and, while a multi-scan stream is read in, between
// its scans.
void onProgress(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > JpegImage::MaxScans)
        escape(cinfo, JERR_BAD_PROGRESSION);
}

}  // namespace

void InstallErrorManager(jpeg_decompress_struct& cinfo, ErrorManager& mgr, jpeg_progress_mgr& progress)
{
    cinfo.err = jpeg_std_error(&mgr.pub);
    mgr.pub.error_exit = onError;
    mgr.pub.emit_message = onMessage;
    mgr.pub.output_message = onOutput;
    progress = {};
    progress.progress_monitor = onProgress;
}

void EscapeWith(jpeg_decompress_struct& cinfo, int code) { escape(reinterpret_cast<j_common_ptr>(&cinfo), code); }

void ReadHeader(jpeg_decompress_struct& cinfo, ErrorManager& mgr, const unsigned char* data, size_t size,
                std::string* comment)
{
    // An empty buffer makes jpeg_mem_src itself raise JERR_INPUT_EMPTY.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    mgr.inHeader = true;
    jpeg_read_header(&cinfo, TRUE);
    mgr.inHeader = false;
    // The saved markers live only until the decoder finishes: the name the
    // picture carries is taken now.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_COM) {
            const auto* text = reinterpret_cast<const char*>(m->data);
            comment->assign(text, strnlen(text, m->data_length));
            break;
        }
    }
}

}  // namespace jpeg
}  // namespace platform
