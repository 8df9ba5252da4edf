// make-data: draws every picture and sound the game loads at run time and the
// pictures compiled into it.
//
//   make-data OUTPUT_ROOT
//
// writes OUTPUT_ROOT/Data/... and OUTPUT_ROOT/app/pictures/...

#include "generators.h"
#include "paint.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

namespace {

// Stays empty until loadFonts() succeeds, so whatever asks boldFamily() for the name has to run
// after that call.
QString g_boldFamily;

// Registers the font file with Qt for this process and keeps the first family name it provides. It
// needs the QGuiApplication to exist already. A file that cannot be loaded and one that yields no
// family both give false.
bool loadFonts()
{
    const QString dir = QStringLiteral("/usr/share/fonts/truetype/open-sans/");
    const int id = QFontDatabase::addApplicationFont(dir + QStringLiteral("OpenSans-Bold.ttf"));
    if (id < 0)
        return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    g_boldFamily = families.first();
    return true;
}

} // namespace

QString md::boldFamily()
{
    return g_boldFamily;
}

int main(int argc, char **argv)
{
    // We only draw into images, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Wrong usage exits with 2, a failed run with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-data OUTPUT_ROOT\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    auto out = [&root](const char *rel) { return root.filePath(QString::fromLatin1(rel)); };

    if (!loadFonts()) {
        std::fprintf(stderr, "make-data: Open Sans Bold not found (package fonts-open-sans)\n");
        return 1;
    }

    std::printf("Backgrounds\n");
    // The last argument is a fixed seed, different for each background, so repeated runs draw the
    // same pictures.
    md::saveJpeg(md::boardBackground(476, 561, 11), out("Data/Pics/Back/backL.jpg"));
    md::saveJpeg(md::boardBackground(711, 785, 12), out("Data/Pics/Back/backS.jpg"));
    md::saveJpeg(md::trayBackground(343, 785, 13), out("Data/Pics/Back/backR_1.jpg"));

    std::printf("Cards\n");
    md::saveJpeg(md::cardBack(200), out("Data/Pics/leer.jpg"));
    for (int i = 1; i <= md::faceCount; ++i) {
        // The index is padded to two digits with zeros: 1 becomes 01.jpg and 18 stays 18.jpg.
        const QString name = QStringLiteral("Data/Pics/Produkte/%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        // This overload also embeds the face name in the JPEG as a comment segment.
        md::saveJpeg(md::cardFace(i, 200), root.filePath(name), md::faceName(i));
    }

    std::printf("Embedded pictures\n");
    md::savePng(md::logo(1.0), out("app/pictures/logo.png"));
    md::savePng(md::logo(2.0), out("app/pictures/logo@2x.png"));
    md::savePng(md::appIcon(32), out("app/pictures/icon32.png"));
    md::savePng(md::appIcon(256), out("app/pictures/icon256.png"));

    std::printf("Sound\n");
    // The save functions end the program themselves on failure; the sound writer reports back, so
    // its result is checked here.
    if (!md::writeClick(out("Data/Sound/Click.wav")))
        return 1;
    return 0;
}
