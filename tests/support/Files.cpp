// Data files as bytes.
#include "support/Files.h"

#include <fstream>
#include <iterator>

Bytes ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

long FrameSizeOffset(const Bytes& b)
{
    size_t i = 2;  // past the start-of-image marker
    // A size field spans i + 5 to i + 8, so this bound keeps it inside the bytes; a byte other
    // than 0xFF where a marker belongs ends the walk with -1.
    while (i + 9 < b.size() && b[i] == 0xFF) {
        const unsigned char marker = b[i + 1];
        const size_t length = (b[i + 2] << 8) | b[i + 3];
        // Start of frame: length (2), precision (1), then height and width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return static_cast<long>(i + 5);
        // The length counts its own two bytes but not the marker's two: a segment at 2 with length
        // 16 puts the next marker at 20.
        i += 2 + length;
    }
    return -1;
}

QSize DeclaredSize(const Bytes& b)
{
    const long at = FrameSizeOffset(b);
    if (at < 0)
        return {};
    // The stream holds the height first, while QSize takes the width first; the bytes 0x01 0x2C
    // make 300.
    return {(b[at + 2] << 8) | b[at + 3], (b[at] << 8) | b[at + 1]};
}

bool DeclareSize(Bytes& b, QSize size)
{
    const long at = FrameSizeOffset(b);
    if (at < 0)
        return false;
    b[at] = static_cast<unsigned char>(size.height() >> 8);
    b[at + 1] = static_cast<unsigned char>(size.height() & 0xFF);
    b[at + 2] = static_cast<unsigned char>(size.width() >> 8);
    b[at + 3] = static_cast<unsigned char>(size.width() & 0xFF);
    return true;
}
