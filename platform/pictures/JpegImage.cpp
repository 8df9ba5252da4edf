// JPEG pictures: a decode through libjpeg (its header, limits and rows each
// in a file of their own), every load reading its file anew, and the pixels
// decoded from the very same bytes shared rather than decoded again.
#include "JpegImage.h"

#include "JpegDecoder.h"
#include "platform/core/DataFile.h"
#include "platform/core/Error.h"

#include <QCache>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

namespace {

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
    jpeg::ErrorManager mgr;
    jpeg_progress_mgr progress;
    jpeg::InstallErrorManager(cinfo, mgr, progress);
    if (setjmp(mgr.escape)) {
        jpeg_destroy_decompress(&cinfo);
        return mgr.code;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg::ReadHeader(cinfo, mgr, data, size, result->comment);
    result->width = static_cast<int>(cinfo.image_width);
    result->height = static_cast<int>(cinfo.image_height);
    jpeg::ApplyLimits(cinfo, shownAt);
    jpeg::ReadRows(cinfo, result->pixels);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

QImage decodeOrThrow(const unsigned char* data, size_t size, QSize shownAt, std::string* comment, QSize* fullSize)
{
    QImage image;
    std::string text;
    Decoded result{&image, &text};
    if (const int code = decodeInto(data, size, shownAt, &result); code != 0)
        throw Error("JPEG error #" + std::to_string(code));
    if (comment)
        *comment = std::move(text);
    if (fullSize)
        *fullSize = QSize(result.width, result.height);
    return image;
}

// ---- Pixels shared between loads of the same bytes ------------------------

using Bytes = DataBytes;

// The key of a content in the table: its length and its first and last
// bytes, which is cheap to take. Contents that share a key are told apart by
// comparing them whole (sharedFor), so the key decides only where to look.
quint64 keyOf(const Bytes& bytes)
{
    constexpr size_t Sample = 256;
    const auto part = [&bytes](size_t from, size_t length) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, length);
    };
    const size_t head = std::min(bytes.size(), Sample);
    const size_t tail = std::min(bytes.size() - head, Sample);
    const std::hash<std::string_view> hash;
    quint64 key = bytes.size();
    key = key * 0x9E3779B97F4A7C15ULL ^ hash(part(0, head));
    key = key * 0x9E3779B97F4A7C15ULL ^ hash(part(bytes.size() - tail, tail));
    return key;
}

// The pixels decoded from one content, at each size asked for so far. The
// bytes are kept to be compared: only the very same bytes share pixels.
struct SharedPicture {
    Bytes bytes;
    QSize fullSize;
    std::string comment;
    struct Variant {
        int eighths;
        QImage pixels;
    };
    std::vector<Variant> variants;

    int CostKilobytes() const
    {
        qsizetype total = static_cast<qsizetype>(bytes.size());
        for (const auto& v : variants)
            total += v.pixels.sizeInBytes();
        return static_cast<int>(total / 1024 + 1);
    }
};

// Enough for every picture of the game; the least recently used go first.
// What a control still shows stays with the control when it goes.
QCache<quint64, SharedPicture>& sharedPictures()
{
    static auto* cache = new QCache<quint64, SharedPicture>(8 * 1024);  // lives as long as the process
    return *cache;
}

SharedPicture* sharedFor(quint64 key, const Bytes& bytes)
{
    SharedPicture* shared = sharedPictures().object(key);
    return shared && shared->bytes == bytes ? shared : nullptr;
}

// The pixels already decoded at the size `shownAt` asks for; null when there
// are none. Pixels of another size are not taken: drawn smaller or larger
// they would not look as a decode at the control's own size does.
const QImage* pixelsFor(const SharedPicture& shared, QSize shownAt)
{
    const int eighths = jpeg::ChooseEighths(shared.fullSize.width(), shared.fullSize.height(), shownAt);
    for (const auto& v : shared.variants)
        if (v.eighths == eighths)
            return &v.pixels;
    return nullptr;
}

// Decodes the bytes at the size `shownAt` asks for and keeps the pixels for
// later loads of the same bytes.
QImage decodeShared(quint64 key, Bytes bytes, QSize shownAt, std::string* comment)
{
    auto& cache = sharedPictures();
    if (const SharedPicture* known = sharedFor(key, bytes)) {
        // Another size of pixels already decoded from these bytes.
        const QImage pixels = decodeOrThrow(known->bytes.data(), known->bytes.size(), shownAt, nullptr, nullptr);
        SharedPicture* shared = cache.take(key);
        shared->variants.push_back(
            {jpeg::ChooseEighths(shared->fullSize.width(), shared->fullSize.height(), shownAt), pixels});
        if (comment)
            *comment = shared->comment;
        const int cost = shared->CostKilobytes();
        cache.insert(key, shared, cost);  // too large to keep: not shared
        return pixels;
    }
    auto shared = std::make_unique<SharedPicture>();
    shared->bytes = std::move(bytes);
    const QImage pixels =
        decodeOrThrow(shared->bytes.data(), shared->bytes.size(), shownAt, &shared->comment, &shared->fullSize);
    shared->variants.push_back(
        {jpeg::ChooseEighths(shared->fullSize.width(), shared->fullSize.height(), shownAt), pixels});
    if (comment)
        *comment = shared->comment;
    const int cost = shared->CostKilobytes();
    cache.insert(key, shared.release(), cost);
    return pixels;
}

}  // namespace

QImage JpegImage::Decode(const unsigned char* data, size_t size, QSize shownAt)
{
    return decodeOrThrow(data, size, shownAt, nullptr, nullptr);
}

void JpegImage::ReleaseUnusedPictures()
{
    auto& cache = sharedPictures();
    for (const quint64 key : cache.keys()) {
        const SharedPicture* shared = cache.object(key);
        bool used = false;
        for (const auto& v : shared->variants)
            used = used || !v.pixels.isDetached();
        if (!used)
            cache.remove(key);
    }
}

struct JpegImage::Pending {
    quint64 key;
    Bytes bytes;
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
    if (const SharedPicture* shared = sharedFor(pending.key, pending.bytes))
        if (const QImage* pixels = pixelsFor(*shared, pending.shownAt))
            return *pixels;
    return decodeShared(pending.key, pending.bytes, pending.shownAt, nullptr);
}

void JpegImage::LoadFromFile(const std::string& programPath, QSize shownAt, Decoding decoding)
{
    Bytes bytes = ReadDataFile(programPath);
    const quint64 key = keyOf(bytes);
    const SharedPicture* shared = sharedFor(key, bytes);
    if (decoding == Decoding::WhenShown) {
        if (shared) {
            // These bytes were decoded whole before.
            comment_ = shared->comment;
        } else {
            // Checked by decoding them, so that a broken file fails now; the
            // pixels go again at once.
            decodeOrThrow(bytes.data(), bytes.size(), shownAt, &comment_, nullptr);
        }
        picture_ = QImage();
        pending_ = std::make_shared<const Pending>(Pending{key, std::move(bytes), shownAt});
        return;
    }
    if (shared) {
        if (const QImage* pixels = pixelsFor(*shared, shownAt)) {
            pending_.reset();
            picture_ = *pixels;
            comment_ = shared->comment;
            return;
        }
    }
    std::string comment;
    QImage pixels = decodeShared(key, std::move(bytes), shownAt, &comment);
    pending_.reset();
    picture_ = std::move(pixels);
    comment_ = std::move(comment);
}

}  // namespace platform
