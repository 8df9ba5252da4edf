// Build step: writes a picture file's pixels out as C++ source, so that the
// program holds its built-in pictures ready to show and never starts an
// image reader (and its search for format plugins) to get at them.
//   korvan_embed_picture SYMBOL PICTURE OUTPUT
// defines SYMBOL_width, SYMBOL_height and SYMBOL_pixels (ARGB, one 32-bit
// value per pixel, rows top to bottom).
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvan_embed_picture SYMBOL PICTURE OUTPUT\n");
        return 2;
    }
    const char* symbol = argv[1];
    const QImage picture = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "korvan_embed_picture: cannot read %s\n", argv[2]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out, "// Made from %s by korvan_embed_picture at build time.\n", argv[2]);
    std::fprintf(out, "extern const int %s_width = %d;\n", symbol, picture.width());
    std::fprintf(out, "extern const int %s_height = %d;\n", symbol, picture.height());
    std::fprintf(out, "extern const unsigned int %s_pixels[] = {", symbol);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const unsigned int*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            std::fprintf(out, "%s0x%08x,", x % 8 == 0 ? "\n    " : " ", row[x]);
    }
    std::fprintf(out, "\n};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
