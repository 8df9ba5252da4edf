// The floor program: the least a Qt 6 Widgets program does to show one
// window with one menu and one picture (decoded with libjpeg, as the game
// decodes its pictures). The game's start-up, idle CPU and memory are
// measured against it.
//   korvan_floor [--timer] [picture.jpg]
// --timer adds a 10 ms precise timer that does nothing, like the game's clock.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

QImage decode(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "korvan_floor: cannot open %s\n", path);
        std::exit(1);
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);  // a broken file ends the process: fine for a floor
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    QImage image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool timer = false;
    const char* picture = "Data/Pics/Back/backL.jpg";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timer") == 0)
            timer = true;
        else
            picture = argv[i];
    }

    // The same shape as the game's start window: a menu line over a client
    // area of 388 × 243 that holds the picture.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    auto* menu = new QMenuBar(&window);
    menu->setNativeMenuBar(false);
    QMenu* game = menu->addMenu(QStringLiteral("Spiel"));
    game->addAction(QStringLiteral("Beenden"), &app, &QApplication::quit);
    const int menuHeight = menu->sizeHint().height();
    menu->setGeometry(0, 0, 388, menuHeight);
    auto* label = new QLabel(&window);
    label->setGeometry(0, menuHeight, 388, 243);
    label->setScaledContents(true);
    label->setPixmap(QPixmap::fromImage(decode(picture)));
    window.setFixedSize(388, 243 + menuHeight);
    window.move(200, 200);
    window.show();

    QTimer tick;
    if (timer) {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start();
    }
    return app.exec();
}
