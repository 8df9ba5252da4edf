// JPEG decoding through the IJG API, with errors and fatal warnings turned
// into the program's exceptions by way of setjmp/longjmp, and the table of
// pictures already decoded that every load consults.
#include "JpegImage.h"

#include "Error.h"
#include "Paths.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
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

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
    // Written on the way to longjmp and read after it: volatile keeps the
    // value defined across the jump.
    volatile int code = 0;
    bool inHeader = false;
};

[[noreturn]] void escapeWith(j_common_ptr cinfo, int code)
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
    escapeWith(cinfo, code);
}

// libjpeg only warns about a stream that ends early or holds corrupt data and
// then fills the rest with grey: such a warning refuses the picture. The
// warnings that concern the header alone are let pass.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 &&
        JpegImage::WarningIsFatal(cinfo->err->msg_code, reinterpret_cast<ErrorManager*>(cinfo->err)->inHeader))
        escapeWith(cinfo, cinfo->err->msg_code);
}

void onOutput(j_common_ptr) {}

// Called between rows and, while a multi-scan stream is read in, between
// its scans.
void onProgress(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > JpegImage::MaxScans)
        escapeWith(cinfo, JERR_BAD_PROGRESSION);
}

std::string jpegError(int code) { return "JPEG error #" + std::to_string(code); }

long long scaledSide(long long side, int eighths) { return (side * eighths + 7) / 8; }

// The scale, in eighths, at which a picture of width × height is decoded to
// be shown at `shownAt`: the smallest that still covers it, or full size for
// a picture shown at its own size; then smaller while the result is over the
// limits. 0 when it is over them even at 1/8.
int chooseEighths(long long width, long long height, QSize shownAt)
{
    int eighths = 8;
    if (shownAt.isValid() && !shownAt.isEmpty()) {
        for (eighths = 1; eighths < 8; ++eighths)
            if (scaledSide(width, eighths) >= shownAt.width() && scaledSide(height, eighths) >= shownAt.height())
                break;
    }
    for (; eighths > 0; --eighths) {
        const long long w = scaledSide(width, eighths), h = scaledSide(height, eighths);
        if (w <= JpegImage::MaxSide && h <= JpegImage::MaxSide && w * h <= JpegImage::MaxPixels)
            break;
    }
    return eighths;
}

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

struct Decoded {
    QImage* pixels;
    std::string* comment;
    int width = 0;  // the picture's full size, as its header gives it
    int height = 0;
};

// Decodes into *result. Returns 0 on success, else the decoder's error
// number. Kept free of C++ objects with destructors, since libjpeg leaves it
// by longjmp; what it makes lives in the caller's frame.
int decodeInto(const unsigned char* data, size_t size, QSize shownAt, Decoded* result)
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
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    mgr.inHeader = true;
    jpeg_read_header(&cinfo, TRUE);
    mgr.inHeader = false;
    result->width = static_cast<int>(cinfo.image_width);
    result->height = static_cast<int>(cinfo.image_height);
    // The saved markers live only until the decoder finishes: the name the
    // picture carries is taken now.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_COM) {
            const auto* text = reinterpret_cast<const char*>(m->data);
            result->comment->assign(text, strnlen(text, m->data_length));
            break;
        }
    }

    // Refuse what needs too much memory before any is taken for it: the
    // picture even at 1/8, or the coefficients a progressive stream keeps.
    const int eighths = chooseEighths(cinfo.image_width, cinfo.image_height, shownAt);
    if (eighths == 0)
        escapeWith(reinterpret_cast<j_common_ptr>(&cinfo), JERR_IMAGE_TOO_BIG);
    if (cinfo.progressive_mode) {
        long long coefficientBytes = 0;
        for (int c = 0; c < cinfo.num_components; ++c)
            coefficientBytes += static_cast<long long>(cinfo.comp_info[c].width_in_blocks) *
                                cinfo.comp_info[c].height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
        if (coefficientBytes > JpegImage::MaxCoefficientBytes)
            escapeWith(reinterpret_cast<j_common_ptr>(&cinfo), JERR_IMAGE_TOO_BIG);
    }
    // Other multi-scan streams are held the same way; libjpeg stops them
    // itself when they would need more (JERR_NO_BACKING_STORE).
    cinfo.mem->max_memory_to_use = JpegImage::MaxCoefficientBytes + 32L * 1024 * 1024;
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = 8;

    // Held as three bytes a pixel, as libjpeg gives them: a JPEG has no
    // transparency, and a fourth byte would make every picture the game
    // keeps a third larger. Painting converts the rows it draws, which costs
    // little next to what the window shows. Four-component pictures come
    // out as CMYK and are converted row by row.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *result->pixels = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                             QImage::Format_RGB888);
    if (result->pixels->isNull())
        escapeWith(reinterpret_cast<j_common_ptr>(&cinfo), JERR_OUT_OF_MEMORY);
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk)  // in libjpeg's pool, so that it goes with the decoder on any exit
        cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             cinfo.output_width * 4, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        if (cmyk) {
            jpeg_read_scanlines(&cinfo, cmykRow, 1);
            cmykRowToRgb(cmykRow[0], result->pixels->scanLine(y), cinfo.output_width, inverted);
        } else {
            JSAMPROW row = result->pixels->scanLine(y);
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

QImage decodeOrThrow(const unsigned char* data, size_t size, QSize shownAt, std::string* comment, QSize* fullSize)
{
    QImage image;
    std::string text;
    Decoded result{&image, &text};
    if (const int code = decodeInto(data, size, shownAt, &result); code != 0)
        throw Error(jpegError(code));
    if (comment)
        *comment = std::move(text);
    if (fullSize)
        *fullSize = QSize(result.width, result.height);
    return image;
}

// ---- Pictures already decoded --------------------------------------------

// What tells one version of a file from another without reading it.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    static Identity Of(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
    bool operator==(const Identity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

// A file's modification time comes from a clock that ticks coarsely (and on
// some file systems in whole seconds): a file written again within the same
// tick keeps its identity. Its identity is trusted only when it was already
// this old at the time it was read; until then each load reads the file and
// compares its bytes.
constexpr long long SettledNanoseconds = 2'000'000'000LL;

bool settled(const timespec& modified)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long long age = (static_cast<long long>(now.tv_sec) - modified.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - modified.tv_nsec);
    return age >= SettledNanoseconds;
}

struct SharedPicture {
    Identity identity;
    bool trusted = false;               // the identity alone vouches for the content
    std::vector<unsigned char> bytes;   // the file's content while it is not
    QSize fullSize;
    std::string comment;
    struct Variant {
        int eighths;
        QImage pixels;
        std::uint64_t lastUse;
    };
    std::vector<Variant> variants;
};

// Pictures nobody shows any more are kept up to this many bytes, the least
// recently used going first: enough for every picture of the game.
constexpr long long KeptUnusedBytes = 8LL * 1024 * 1024;

std::unordered_map<std::string, SharedPicture>& sharedPictures()
{
    static auto* table = new std::unordered_map<std::string, SharedPicture>;  // lives as long as the process
    return *table;
}

std::uint64_t useCounter = 0;

void releaseUnused(long long keepBytes)
{
    auto& table = sharedPictures();
    struct Unused {
        std::uint64_t lastUse;
        long long bytes;
        SharedPicture* owner;
        int eighths;
    };
    std::vector<Unused> unused;
    long long total = 0;
    for (auto& [path, picture] : table)
        for (const auto& v : picture.variants)
            if (v.pixels.isDetached()) {
                unused.push_back({v.lastUse, v.pixels.sizeInBytes(), &picture, v.eighths});
                total += v.pixels.sizeInBytes();
            }
    if (total <= keepBytes)
        return;
    std::sort(unused.begin(), unused.end(), [](const Unused& a, const Unused& b) { return a.lastUse < b.lastUse; });
    for (const Unused& u : unused) {
        if (total <= keepBytes)
            break;
        auto& variants = u.owner->variants;
        variants.erase(std::remove_if(variants.begin(), variants.end(),
                                      [&u](const SharedPicture::Variant& v) { return v.eighths == u.eighths; }),
                       variants.end());
        total -= u.bytes;
    }
    for (auto it = table.begin(); it != table.end();)
        it = it->second.variants.empty() ? table.erase(it) : std::next(it);
}

// The variant decoded at the size `shownAt` asks for, else the nearest larger
// one already decoded for another control: sharing it costs less than a
// second decode. Null when there is none.
SharedPicture::Variant* variantFor(SharedPicture& shared, QSize shownAt)
{
    const int eighths = chooseEighths(shared.fullSize.width(), shared.fullSize.height(), shownAt);
    SharedPicture::Variant* best = nullptr;
    for (auto& v : shared.variants)
        if (v.eighths >= eighths && (!best || v.eighths < best->eighths))
            best = &v;
    if (best)
        best->lastUse = ++useCounter;
    return best;
}

// Decodes the bytes of one version of a file at the size `shownAt` asks for
// and keeps the pixels in the table: beside those already decoded from that
// version (`known`), or as the table's first of it when `known` is null.
// Returns what the table keeps of the version; the new pixels are its last
// variant.
SharedPicture& decodeIntoTable(const std::string& host, SharedPicture* known, const Identity& identity,
                               bool settledWhenRead, std::vector<unsigned char> bytes, QSize shownAt)
{
    if (!known) {
        std::string comment;
        QSize fullSize;
        QImage pixels = decodeOrThrow(bytes.data(), bytes.size(), shownAt, &comment, &fullSize);
        known = &sharedPictures()[host];
        known->identity = identity;
        known->fullSize = fullSize;
        known->comment = std::move(comment);
        known->trusted = settledWhenRead;
        if (!known->trusted)
            known->bytes = std::move(bytes);
        known->variants.push_back({chooseEighths(fullSize.width(), fullSize.height(), shownAt), pixels, ++useCounter});
        return *known;
    }
    QImage pixels = decodeOrThrow(bytes.data(), bytes.size(), shownAt, nullptr, nullptr);
    known->variants.push_back(
        {chooseEighths(known->fullSize.width(), known->fullSize.height(), shownAt), pixels, ++useCounter});
    return *known;
}

struct OpenFile {
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

QSize JpegImage::DecodedSize(QSize full, QSize shownAt)
{
    const int eighths = chooseEighths(full.width(), full.height(), shownAt);
    if (eighths == 0)
        return {};
    return {static_cast<int>(scaledSide(full.width(), eighths)), static_cast<int>(scaledSide(full.height(), eighths))};
}

QImage JpegImage::Decode(const unsigned char* data, size_t size, QSize shownAt)
{
    return decodeOrThrow(data, size, shownAt, nullptr, nullptr);
}

void JpegImage::ReleaseUnusedPictures() { releaseUnused(0); }

struct JpegImage::Pending {
    std::string host;
    Identity identity;
    bool settledWhenRead;
    std::vector<unsigned char> bytes;
    QSize shownAt;
};

const QImage& JpegImage::Picture() const
{
    if (pending_) {
        picture_ = DecodeDeferred(*pending_);
        pending_.reset();
    }
    return picture_;
}

QImage JpegImage::DecodeDeferred(const Pending& pending)
{
    auto& table = sharedPictures();
    const auto known = table.find(pending.host);
    SharedPicture* shared = nullptr;
    if (known != table.end()) {
        shared = &known->second;
        const bool sameVersion =
            shared->identity == pending.identity && (shared->trusted || shared->bytes == pending.bytes);
        if (!sameVersion) {
            // The file changed after the load: its new pixels are not what
            // this load checked, so nothing is shared with them.
            return decodeOrThrow(pending.bytes.data(), pending.bytes.size(), pending.shownAt, nullptr, nullptr);
        }
        if (SharedPicture::Variant* v = variantFor(*shared, pending.shownAt))
            return v->pixels;
    }
    const QImage pixels = decodeIntoTable(pending.host, shared, pending.identity, pending.settledWhenRead,
                                          pending.bytes, pending.shownAt)
                              .variants.back()
                              .pixels;
    releaseUnused(KeptUnusedBytes);
    return pixels;
}

void JpegImage::LoadFromFile(const std::string& programPath, QSize shownAt, Decoding decoding)
{
    // Plain system calls, so that every failure, opening or reading (a
    // directory in the file's place reads as EISDIR), comes back as errno and
    // is reported in the program's own words.
    const auto cannotOpen = [&programPath](int err) {
        return Error("Cannot open file \"" + FullPath(programPath) + "\". " + std::strerror(err));
    };
    const std::string host = HostPath(programPath);
    OpenFile file;
    file.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        throw cannotOpen(errno);
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        throw cannotOpen(errno);
    const Identity identity = Identity::Of(st);

    auto& table = sharedPictures();
    auto known = table.find(host);
    if (known != table.end() && !(S_ISREG(st.st_mode) && known->second.identity == identity)) {
        table.erase(known);  // another version of the file: its pixels are stale
        known = table.end();
    }
    const auto take = [&](SharedPicture& shared, SharedPicture::Variant& v) {
        pending_.reset();
        picture_ = v.pixels;
        comment_ = shared.comment;
    };
    if (decoding == Decoding::Now && known != table.end() && known->second.trusted) {
        if (SharedPicture::Variant* v = variantFor(known->second, shownAt)) {
            take(known->second, *v);
            return;
        }
    }

    const bool settledWhenRead = settled(st.st_mtim);
    std::vector<unsigned char> bytes;
    bytes.reserve(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
    unsigned char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw cannotOpen(errno);
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), block, block + got);
    }

    if (known != table.end() && !known->second.trusted) {
        SharedPicture& shared = known->second;
        if (shared.bytes != bytes) {
            table.erase(known);
            known = table.end();
        } else if (settledWhenRead) {
            shared.trusted = true;
            shared.bytes = {};
        }
    }
    if (decoding == Decoding::WhenShown) {
        if (known != table.end()) {
            // This version of the file was decoded whole before.
            comment_ = known->second.comment;
        } else {
            // Checked by decoding it, so that a broken file fails now; the
            // pixels go again at once.
            decodeOrThrow(bytes.data(), bytes.size(), shownAt, &comment_, nullptr);
        }
        picture_ = QImage();
        pending_ = std::make_shared<const Pending>(Pending{host, identity, settledWhenRead, std::move(bytes), shownAt});
        return;
    }
    SharedPicture* shared = known != table.end() ? &known->second : nullptr;
    SharedPicture::Variant* variant = shared ? variantFor(*shared, shownAt) : nullptr;
    if (!variant) {
        shared = &decodeIntoTable(host, shared, identity, settledWhenRead, std::move(bytes), shownAt);
        variant = &shared->variants.back();
    }
    take(*shared, *variant);
    releaseUnused(KeptUnusedBytes);
}

}  // namespace platform
