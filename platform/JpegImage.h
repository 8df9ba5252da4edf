// A JPEG picture object: loads a file through libjpeg and holds the decoded
// picture until the next load.
#pragma once

#include <QImage>
#include <string>

namespace platform {

class JpegImage {
public:
    // Reads the whole file anew and decodes it. Throws Error with
    // "Cannot open file "<full path>". <reason>" when the file can't be read
    // and "JPEG error #<n>" when it is not a clean JPEG: a truncated or
    // corrupt stream counts as broken, and so does a header that declares a
    // picture larger than MaxPixels or a stream of more than MaxScans scans.
    void LoadFromFile(const std::string& programPath);

    // Decodes a JPEG held in memory, with the same checks; the text of its
    // first comment marker goes to *comment when one is asked for.
    static QImage Decode(const unsigned char* data, size_t size, std::string* comment = nullptr);

    const QImage& Picture() const { return picture_; }
    // The text of the loaded file's first comment marker (UTF-8): the name
    // the picture carries, empty when it carries none.
    const std::string& Comment() const { return comment_; }
    bool Empty() const { return picture_.isNull(); }

    // Larger pictures are refused before any memory is taken for them.
    static constexpr long long MaxPixels = 16LL * 1024 * 1024;
    static constexpr int MaxSide = 8192;
    // A progressive stream may repeat its scans without end, each one a pass
    // over the whole picture: a few kilobytes could hold the game for
    // minutes. Encoders write about ten; more than this fails as a bad
    // progression ("JPEG error #16").
    static constexpr int MaxScans = 500;

private:
    QImage picture_;
    std::string comment_;
};

}  // namespace platform
