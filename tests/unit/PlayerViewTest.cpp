// What a player sees of each window, judged against references that don't
// pass through the program: the buttons' words against words rendered
// here, the menus as the menu bar holds them, the logo against the
// background it stands on, the status line by the test's own font
// measure, and every picture of the Data folder against Qt's own reader.
#include "support/Program.h"

#include "platform/pictures/JpegImage.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

const char* const dataPictures[] = {
    "Data\\Pics\\leer.jpg",           "Data\\Pics\\Back\\backL.jpg",    "Data\\Pics\\Back\\backS.jpg",
    "Data\\Pics\\Back\\backR_1.jpg",  "Data\\Pics\\Produkte\\01.jpg",   "Data\\Pics\\Produkte\\02.jpg",
    "Data\\Pics\\Produkte\\03.jpg",   "Data\\Pics\\Produkte\\04.jpg",   "Data\\Pics\\Produkte\\05.jpg",
    "Data\\Pics\\Produkte\\06.jpg",   "Data\\Pics\\Produkte\\07.jpg",   "Data\\Pics\\Produkte\\08.jpg",
    "Data\\Pics\\Produkte\\09.jpg",   "Data\\Pics\\Produkte\\10.jpg",   "Data\\Pics\\Produkte\\11.jpg",
    "Data\\Pics\\Produkte\\12.jpg",   "Data\\Pics\\Produkte\\13.jpg",   "Data\\Pics\\Produkte\\14.jpg",
    "Data\\Pics\\Produkte\\15.jpg",   "Data\\Pics\\Produkte\\16.jpg",   "Data\\Pics\\Produkte\\17.jpg",
    "Data\\Pics\\Produkte\\18.jpg",
};

class PlayerView : public ProgramTest {};

// Catches a decoder that swaps red and blue or shifts the colours: every
// picture the program decodes must look like the file as Qt reads it. The
// pictures always on screen, the card back and the backgrounds, must not
// pass for themselves with red and blue swapped, so that the window checks
// built on this comparison can tell (a face mostly green or grey can't).
TEST_F(PlayerView, EveryDataPictureDecodesAsQtReadsIt)
{
    for (const char* path : dataPictures) {
        SCOPED_TRACE(path);
        platform::JpegImage decoder;
        decoder.LoadFromFile(path);
        const QImage reference = ReferencePicture(path, QSize());
        ASSERT_FALSE(reference.isNull());
        const QImage decoded = decoder.Picture().scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(MeanDifference(decoded, reference), SamePictureLimit);
        if (std::string(path).find("Produkte") == std::string::npos) {
            EXPECT_GT(MeanDifference(reference.rgbSwapped(), reference), 2 * SamePictureLimit)
                << "red and blue swapped would pass for this picture";
        }
    }
}

// Catches the start and end buttons' pictures swapped or blank, menu
// captions misspelt, missing or out of order, and a logo drawn with its
// ground instead of the background showing through.
TEST_F(PlayerView, StartWindowReadsAsThePlayerExpects)
{
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ButtonReads(Begin->BtBtn_Game, QStringLiteral("Starten")));
    EXPECT_TRUE(ButtonReads(Begin->BtBtn_End, QStringLiteral("Beenden")));
    EXPECT_TRUE(MenuBarReads(*Begin, {{"Spiel", {"Beenden"}},
                                      {"Schwierigkeitsgrad", {"Leicht", "Schwer"}},
                                      {"?", {"Hilfe", "Info"}}}));
    EXPECT_TRUE(LogoGroundShowsTheBackground());
    EXPECT_TRUE(ShowsPicture(Begin->Image1, "Data\\Pics\\Back\\backL.jpg"));
}

// Catches the side windows' close buttons showing another word and the
// game window's menu misspelt or out of order.
TEST_F(PlayerView, GameAndSideWindowsReadAsThePlayerExpects)
{
    StartGame(true);
    Game->high.Click();
    Game->help.Click();
    Game->about.Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(MenuBarReads(*Game, {{"Spiel", {"Neues Spiel", "Highscore", "Beenden"}},
                                     {"Schwierigkeitsgrad", {"Leicht", "Schwer"}},
                                     {"?", {"Hilfe", "Info"}}}));
    for (platform::PictureButton* close : {&Highscore->BtBtn_End, &Help->BtBtn_End, &Info->BtBtn_End})
        EXPECT_TRUE(ButtonReads(*close, QStringLiteral("Schließen")));
    EXPECT_TRUE(StatusLineReadable());
}

}  // namespace
