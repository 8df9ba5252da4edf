// A JPEG picture object: loads a file through libjpeg and holds the decoded
// picture until the next load.
//
// Every load reads its file anew, whole. Decoded pictures are shared across
// the process by content: a load that reads the very same bytes as an earlier
// one (compared byte for byte) gets the same pixels (implicitly shared,
// copy-on-write) without decoding them again. A file that went missing,
// empty or broken, or was rewritten with another picture, fails or shows the
// new picture at its next load, whatever its size and time stamps say.
#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <string>

namespace platform {

class JpegImage {
public:
    // When a load decodes the pixels: at once, or when they are first asked
    // for (by Picture(), or by the control that shows them, at its first
    // showing). A later decoding works from the bytes the load read and
    // checked: what the file holds by then does not matter, and no failure
    // can come of it that the load did not report.
    enum class Decoding { Now, WhenShown };

    // Reads the file and decodes it, or takes the pixels already decoded
    // from the same bytes. Throws Error with "Cannot open file "<full path>". <reason>"
    // when the file can't be read and "JPEG error #<n>" when it is not a
    // picture that can be shown whole: a truncated stream or corrupt data
    // counts as broken, as does a picture too large even at an eighth of its
    // size, or a stream of more than MaxScans scans.
    //
    // `shownAt` is the size in device pixels at which the picture will be
    // shown (stretched to it); the picture is then decoded scaled down by
    // libjpeg (by n/8) to the smallest size that still covers it. An empty
    // size means the picture is shown at its own size.
    void LoadFromFile(const std::string& programPath, QSize shownAt = QSize(),
                      Decoding decoding = Decoding::Now);

    // Decodes a JPEG held in memory, with the same checks and scaling; no
    // sharing.
    static QImage Decode(const unsigned char* data, size_t size, QSize shownAt = QSize());

    const QImage& Picture() const;
    bool Empty() const { return !pending_ && picture_.isNull(); }
    // The text of the loaded file's first comment marker (UTF-8): the name
    // the picture carries, "" when it carries none.
    const std::string& Comment() const { return comment_; }

    // The decoded picture may hold at most this many pixels and be at most
    // MaxSide on either side. A larger picture is decoded at 7/8, 6/8, ...
    // down to 1/8 of its size, whichever first fits; a picture that does not
    // fit even at 1/8 is refused from its header, before memory is taken for
    // it ("JPEG error #41").
    static constexpr long long MaxPixels = 16LL * 1024 * 1024;
    static constexpr int MaxSide = 8192;
    // A progressive stream is held by libjpeg as the whole picture's
    // coefficients (2 bytes per sample at full size) whatever the scale;
    // more than this is refused from the header as well ("JPEG error #41").
    static constexpr long long MaxCoefficientBytes = 192LL * 1024 * 1024;
    // A progressive stream may repeat its scans without end, each one a pass
    // over the whole picture: a few kilobytes could hold the game for
    // minutes. Encoders write about ten; more than this fails as a bad
    // progression ("JPEG error #16").
    static constexpr int MaxScans = 500;

    // The size a picture of `full` size is decoded at to be shown at
    // `shownAt` (empty: at its own size); an empty size when it is refused
    // for its size.
    static QSize DecodedSize(QSize full, QSize shownAt);

    // Whether libjpeg's warning `code` leaves the decoded pixels incomplete
    // or wrong, so that the picture is refused with that number. Warnings
    // about the header only (an unknown JFIF revision, an unknown Adobe
    // colour transform, odd scan parameters of a sequential stream, stray
    // bytes between the header's segments) are not. `inHeader`: the warning
    // came while the header was read, before any picture data.
    static bool WarningIsFatal(int code, bool inHeader);

    // Forgets every shared picture that no picture object or control holds.
    static void ReleaseUnusedPictures();

    // The file's bytes and what it takes to decode them, held by a load
    // that left the decoding for later; shared by every control the picture
    // is given to.
    struct Pending;
    const std::shared_ptr<const Pending>& Deferred() const { return pending_; }
    // Decodes a deferred load's bytes, or takes pixels already decoded from
    // the same bytes.
    static QImage DecodeDeferred(const Pending& pending);

private:
    mutable QImage picture_;
    mutable std::shared_ptr<const Pending> pending_;
    std::string comment_;
};

}  // namespace platform
