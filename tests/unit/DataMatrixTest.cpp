// Every data file broken in every way, at the moment the program reads it:
// the error text must be exact, the program must go on, and play must be able
// to continue the way a failed load leaves it. Catches loaders that crash or
// hang on bad input, wrong or missing error texts, and handlers that leave
// the game stuck (an attempt that is never judged, a card that can't be
// clicked again) after a failure. Files that are no files (a named pipe
// nobody writes, an endless device) and files far too large must fail at
// once, without waiting and without reading them.
#include "support/Files.h"
#include "support/Program.h"
#include "support/RunawayGuard.h"

#include "platform/core/Paths.h"

#include <QImage>

#include <jerror.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

// The decoder numbers the player sees in "JPEG error #n".
static_assert(JERR_IMAGE_TOO_BIG == 41);
static_assert(JERR_INPUT_EMPTY == 42);
static_assert(JERR_NO_SOI == 53);
static_assert(JWRN_JPEG_EOF == 120);

namespace {

enum class Breakage {
    Missing,
    Empty,
    Truncated,   // the first half of the file
    Garbage,     // bytes that are no known format
    OtherKind,   // the click sound under a picture's name, a picture under the sound's
    HugeHeader,  // a JPEG whose frame header declares 65000 x 65000 pixels
    Directory,   // a folder in the file's place: it opens, but can't be read
    Pipe,        // a named pipe that nobody writes, as a hung share behaves
    Device,      // a link to /dev/zero, which never ends
    Sparse,      // the file followed by a hole up to 4 GB
};

// When the program reads the file.
enum class Moment {
    StartUp,      // the start window's constructor
    NewGameEasy,  // the start button with "Leicht"
    NewGameHard,  // the start button with "Schwer"
    FaceClick,    // a click on the odd card of the face's pair
    Covering,     // a missed attempt turned back
    ClickSound,   // the click of every turned card and of the judgement
};

struct Case {
    std::string file;  // the program's path
    Moment moment;
    Breakage breakage;
};

const char* const backL = "Data\\Pics\\Back\\backL.jpg";
const char* const backS = "Data\\Pics\\Back\\backS.jpg";
const char* const backR = "Data\\Pics\\Back\\backR_1.jpg";
const char* const cardBack = "Data\\Pics\\leer.jpg";
const char* const click = "Data\\Sound\\Click.wav";

bool isSound(const std::string& file) { return file == click; }

std::vector<Case> allCases()
{
    const Breakage pictureBreakages[] = {Breakage::Missing, Breakage::Empty, Breakage::Truncated,
                                         Breakage::Garbage, Breakage::OtherKind, Breakage::HugeHeader,
                                         Breakage::Directory, Breakage::Pipe, Breakage::Device,
                                         Breakage::Sparse};
    struct Read {
        std::string file;
        Moment moment;
    };
    std::vector<Read> reads = {
        {backL, Moment::StartUp},     {backL, Moment::NewGameEasy},    {backR, Moment::NewGameEasy},
        {cardBack, Moment::NewGameEasy}, {backS, Moment::NewGameHard}, {backR, Moment::NewGameHard},
        {cardBack, Moment::NewGameHard}, {cardBack, Moment::Covering},
    };
    for (int k = 1; k <= 18; ++k)
        reads.push_back({FacePath(k), Moment::FaceClick});

    std::vector<Case> cases;
    for (const Read& r : reads)
        for (Breakage b : pictureBreakages)
            cases.push_back({r.file, r.moment, b});
    for (Breakage b : {Breakage::Missing, Breakage::Empty, Breakage::Truncated, Breakage::Garbage, Breakage::OtherKind,
                       Breakage::Directory, Breakage::Pipe, Breakage::Device, Breakage::Sparse})
        cases.push_back({click, Moment::ClickSound, b});
    return cases;
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.file << " moment " << static_cast<int>(c.moment) << " breakage " << static_cast<int>(c.breakage);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const moments[] = {"StartUp", "NewGameEasy", "NewGameHard", "FaceClick", "Covering", "ClickSound"};
    static const char* const breakages[] = {"Missing",   "Empty",      "Truncated", "Garbage", "OtherKind",
                                            "HugeHeader", "Directory", "Pipe",      "Device",  "Sparse"};
    std::string file = fs::path(platform::HostPath(info.param.file)).filename().string();
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return file + "_" + moments[static_cast<int>(info.param.moment)] + "_" +
           breakages[static_cast<int>(info.param.breakage)];
}

}  // namespace

class DataMatrix : public ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    fs::path HostFile() const { return Scratch() / platform::HostPath(GetParam().file); }
    fs::path Original() const { return fs::path(KORVAN_DATA_DIR).parent_path() / platform::HostPath(GetParam().file); }

    void Damage()
    {
        const Case& c = GetParam();
        switch (c.breakage) {
        case Breakage::Missing:
            Break(c.file, ::Damage::Missing);
            break;
        case Breakage::Empty:
            Break(c.file, ::Damage::Empty);
            break;
        case Breakage::Truncated:
            Break(c.file, ::Damage::Truncated);
            break;
        case Breakage::Garbage:
            Break(c.file, ::Damage::Garbage);
            break;
        case Breakage::OtherKind: {
            const char* other = isSound(c.file) ? "Pics/leer.jpg" : "Sound/Click.wav";
            WriteBytes(HostFile(), ReadBytes(fs::path(KORVAN_DATA_DIR) / other));
            break;
        }
        case Breakage::HugeHeader: {
            Bytes bytes = ReadBytes(HostFile());
            ASSERT_TRUE(DeclareSize(bytes, QSize(65000, 65000))) << "no frame header in " << HostFile();
            WriteBytes(HostFile(), bytes);
            break;
        }
        case Breakage::Directory:
            fs::remove(HostFile());
            fs::create_directory(HostFile());
            break;
        case Breakage::Pipe:
            fs::remove(HostFile());
            ASSERT_EQ(::mkfifo(HostFile().c_str(), 0644), 0) << HostFile();
            break;
        case Breakage::Device:
            fs::remove(HostFile());
            fs::create_symlink("/dev/zero", HostFile());
            break;
        case Breakage::Sparse:
            fs::resize_file(HostFile(), 4ULL << 30);
            break;
        }
    }

    void Restore()
    {
        fs::remove_all(HostFile());
        fs::copy_file(Original(), HostFile());
    }

    // The exact message of the failure; empty when the file still loads.
    // Whatever can't be read at all is told the same way for the pictures
    // and the sound, naming the file.
    std::string ExpectedError() const
    {
        const Case& c = GetParam();
        const std::string cannotOpen = "Cannot open file \"" + HostFile().string() + "\". ";
        switch (c.breakage) {
        case Breakage::Missing:
            return cannotOpen + "No such file or directory";
        case Breakage::Directory:
            return cannotOpen + "Is a directory";
        case Breakage::Pipe:
            return cannotOpen + "Not a regular file but a named pipe";
        case Breakage::Device:
            return cannotOpen + "Not a regular file but a device";
        case Breakage::Sparse:
            return cannotOpen + "File too large: a data file holds at most 64 MB";
        default:
            break;
        }
        if (isSound(c.file)) {
            switch (c.breakage) {
            case Breakage::Truncated:
                return "";  // a short sound, still a sound
            default:
                return "Format not recognised.";
            }
        }
        switch (c.breakage) {
        case Breakage::Empty:
            return "JPEG error #42";
        case Breakage::Truncated:
            return "JPEG error #120";
        case Breakage::HugeHeader:
            return "JPEG error #41";
        default:
            return "JPEG error #53";
        }
    }

    void AfterStartUp();
    void AtNewGame(bool easy);
    void AtFaceClick();
    void AtCovering();
    void AtClickSound();
};

// backL.jpg at start-up: the start window's constructor fails, nothing else
// is created; with the file back, the program starts and deals.
void DataMatrix::AfterStartUp()
{
    Damage();
    EXPECT_FALSE(CreateWindows());
    EXPECT_EQ(errors, std::vector<std::string>{ExpectedError()});
    EXPECT_EQ(Begin, nullptr);
    EXPECT_EQ(Game, nullptr);
    EXPECT_EQ(Info, nullptr);
    EXPECT_EQ(Highscore, nullptr);
    EXPECT_EQ(Help, nullptr);

    Restore();
    StartGame(true);
    EXPECT_EQ(errors.size(), 1u);
    ExpectInvariants();
    for (int n = 1; n <= 16; ++n)
        EXPECT_FALSE(Game->Card(n).Image().isNull()) << "card " << n;
}

// A background or the card back during a new game: the game stops at that
// load with the earlier steps done (the window at the level's size, the
// labels moved only once the backgrounds are in), the clock still runs, and
// once the file is back "Neues Spiel" deals a whole board.
void DataMatrix::AtNewGame(bool easy)
{
    const std::string file = GetParam().file;
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    if (!easy)
        Begin->schwer.Click();
    Damage();
    Begin->BtBtn_Game.Click();

    EXPECT_EQ(errors, std::vector<std::string>{ExpectedError()});
    EXPECT_TRUE(Game->Visible());
    EXPECT_FALSE(Begin->Visible());
    EXPECT_FALSE(app->Terminated());
    EXPECT_TRUE(Game->tm_Timer.Enabled());
    EXPECT_EQ(Game->Width(), easy ? 476 : 711);
    EXPECT_EQ(Game->Height(), easy ? 561 : 785);
    const bool board = file == cardBack;
    // The status line moves under the board after the backgrounds, before the deal.
    for (const platform::Label* l : {&Game->lbl_Pkt, &Game->lbl_Punkte, &Game->lbl_Time, &Game->lbl_Sek})
        EXPECT_EQ(l->Top(), board ? (easy ? 477 : 700) : 640) << l->Caption();
    EXPECT_EQ(Game->img_BackGame.Image().isNull(), !(board || file == backR));
    EXPECT_EQ(Game->img_BackRight.Image().isNull(), !board);
    if (board) {
        // Card 1 got its cell and its place, then its back failed: no
        // further card is dealt.
        EXPECT_EQ(shownWidth, easy ? 476 : 711);
        ASSERT_LT(cellCol[0], easy ? 4 : 6);
        ASSERT_LT(cellRow[0], easy ? 4 : 6);
        EXPECT_EQ(Game->Card(1).Left(), colX[cellCol[0]]);
        EXPECT_EQ(Game->Card(1).Top(), rowY[cellRow[0]]);
        for (int n = 2; n <= 36; ++n) {
            EXPECT_EQ(cellCol[n - 1], 999) << "card " << n;
            EXPECT_EQ(cellRow[n - 1], 999) << "card " << n;
        }
    } else {
        for (int n = 1; n <= 36; ++n)
            EXPECT_NE(cellCol[n - 1], 999) << "card " << n << ": the deal began after the failure";
    }
    for (int n = 1; n <= 36; ++n)
        EXPECT_TRUE(Game->Card(n).Image().isNull()) << "card " << n;

    // Later handlers still run.
    Advance(3);
    Tick();
    EXPECT_EQ(Game->lbl_Time.Caption(), "3");

    Restore();
    Game->game.Click();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(easyMode, easy);
    ExpectInvariants();
    for (int n = 1; n <= (easy ? 16 : 36); ++n)
        EXPECT_FALSE(Game->Card(n).Image().isNull()) << "card " << n;
    EXPECT_FALSE(Game->img_BackGame.Image().isNull());
    EXPECT_FALSE(Game->img_BackRight.Image().isNull());
    EXPECT_EQ(Game->lbl_Sek.Top(), easy ? 477 : 700);
}

// A face while one card of the attempt is open: the click changes nothing,
// the card stays face down and can be clicked again; with the file back the
// attempt goes on to its judgement.
void DataMatrix::AtFaceClick()
{
    const int pair = std::stoi(fs::path(platform::HostPath(GetParam().file)).stem().string());
    const bool easy = pair <= 8;
    StartGame(easy);
    ASSERT_TRUE(errors.empty());
    const int other = pair % (easy ? 8 : 18) + 1;
    const int card = 2 * pair - 1;
    Damage();

    Tick();
    ClickCard(2 * other);
    ASSERT_EQ(openCount, 1);
    const QImage back = Game->Card(card).Image();
    for (int time = 1; time <= 2; ++time) {
        ClickCard(card);
        EXPECT_EQ(errors, std::vector<std::string>(time, ExpectedError()));
        EXPECT_EQ(openCount, 1);
        EXPECT_EQ(oddPick, 0);
        EXPECT_EQ(evenPick, other);
        EXPECT_FALSE(faceUp[card - 1]);
        EXPECT_FALSE(awaitingJudge);
        EXPECT_TRUE(Game->Card(card).Enabled());
        EXPECT_TRUE(Game->Card(card).Image() == back);
        EXPECT_EQ(sound.plays, 1);
        ExpectInvariants();
    }

    // The pair's even card fails the same way and changes nothing either.
    ClickCard(card + 1);
    EXPECT_EQ(errors, std::vector<std::string>(3, ExpectedError()));
    EXPECT_EQ(openCount, 1);
    EXPECT_EQ(oddPick, 0);
    EXPECT_EQ(evenPick, other);
    EXPECT_FALSE(faceUp[card]);
    EXPECT_TRUE(Game->Card(card + 1).Enabled());
    EXPECT_TRUE(ShowsPicture(Game->Card(card + 1), cardBack));
    EXPECT_EQ(sound.plays, 1);
    EXPECT_EQ(attempts, 0.0);
    ExpectInvariants();

    Restore();
    ClickCard(card);
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(openCount, 2);
    EXPECT_TRUE(awaitingJudge);
    EXPECT_FALSE(Game->Card(card).Image() == back);
    Advance(2);
    Tick();
    EXPECT_EQ(attempts, 1.0);
    EXPECT_EQ(openCount, 0);
    EXPECT_EQ(errors.size(), 3u);
    ExpectInvariants();
}

// The card back while a miss is turned back: one report, the attempt is
// still counted, charged and ended, each card keeps the face it showed (the
// new picture never came; a blank card would look like a found pair's empty
// place), and both cards can be turned again; a miss after a found pair is
// charged as well, and the game goes on to its end. With the file back a
// miss shows the card back.
void DataMatrix::AtCovering()
{
    StartGame(true);
    ASSERT_TRUE(errors.empty());
    Damage();
    auto miss = [&](int a, int b, const char* points, double count) {
        SCOPED_TRACE("miss " + std::to_string(a) + ", " + std::to_string(b));
        errors.clear();
        Attempt(a, b);
        EXPECT_EQ(errors, std::vector<std::string>{ExpectedError()}) << "one report for the miss";
        EXPECT_EQ(attempts, count);
        EXPECT_EQ(Game->lbl_Punkte.Caption(), points);
        EXPECT_EQ(openCount, 0);
        EXPECT_EQ(oddPick, 0);
        EXPECT_EQ(evenPick, 0);
        EXPECT_FALSE(awaitingJudge);
        for (int n : {a, b}) {
            EXPECT_TRUE(Game->Card(n).Enabled()) << "card " << n;
            EXPECT_FALSE(faceUp[n - 1]) << "card " << n;
            EXPECT_TRUE(ShowsPicture(Game->Card(n), FacePath(PairOfCard(n)))) << "card " << n;
        }
        ExpectInvariants();
    };
    miss(1, 3, "0", 1);
    EXPECT_EQ(score, 0.0);
    errors.clear();
    Attempt(1, 2);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(pairsFound, 1);
    miss(3, 5, "40", 3);
    miss(4, 6, "30", 4);
    errors.clear();
    for (int k = 2; k <= 8; ++k)
        Attempt(2 * k, 2 * k - 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(pairsFound, 8);
    EXPECT_EQ(attempts, 11.0);
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_FALSE(Game->tm_Timer.Enabled());
    EXPECT_TRUE(Highscore->Visible());
    ExpectInvariants();

    Restore();
    Game->game.Click();
    Attempt(1, 3);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(attempts, 1.0);
    for (int n : {1, 3})
        EXPECT_TRUE(ShowsPicture(Game->Card(n), cardBack)) << "card " << n;
    ExpectInvariants();
}

// The click sound: each play reports, but the turned cards are counted,
// every attempt reaches its judgement and the game its end. With the file
// back the next game sounds again.
void DataMatrix::AtClickSound()
{
    StartGame(true);
    ASSERT_TRUE(errors.empty());
    Damage();
    const std::string expected = ExpectedError();
    const size_t perPlay = expected.empty() ? 0 : 1;

    Tick();
    ClickCard(1);
    EXPECT_EQ(errors, std::vector<std::string>(perPlay, expected));
    EXPECT_EQ(openCount, 1);
    EXPECT_TRUE(faceUp[0]);
    EXPECT_FALSE(Game->Card(1).Enabled());
    ClickCard(3);
    EXPECT_EQ(errors, std::vector<std::string>(2 * perPlay, expected));
    EXPECT_EQ(openCount, 2);
    EXPECT_TRUE(awaitingJudge);
    Advance(2);
    Tick();
    EXPECT_EQ(errors, std::vector<std::string>(3 * perPlay, expected));
    EXPECT_EQ(attempts, 1.0);
    EXPECT_EQ(openCount, 0);
    ExpectInvariants();

    for (int k = 1; k <= 8; ++k) {
        Attempt(2 * k - 1, 2 * k);
        EXPECT_EQ(attempts, k + 1.0);
        ExpectInvariants();
    }
    EXPECT_EQ(errors, std::vector<std::string>(27 * perPlay, expected));
    EXPECT_EQ(sound.plays, expected.empty() ? 27 : 0);
    EXPECT_EQ(pairsFound, 8);
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_FALSE(Game->tm_Timer.Enabled());
    EXPECT_TRUE(Highscore->Visible());
    // 400 + 210000 / (9 × 18) = 1696.3
    EXPECT_EQ(Game->lbl_Punkte.Caption(), "1696");
    EXPECT_EQ(Highscore->PointsLabel(1).Caption(), "1696");
    const size_t shortFrames = sound.lastFrames;

    Restore();
    Game->game.Click();
    Attempt(1, 2);
    EXPECT_EQ(errors.size(), 27 * perPlay);
    EXPECT_EQ(sound.plays, expected.empty() ? 30 : 3);
    EXPECT_EQ(pairsFound, 1);
    ExpectInvariants();
    if (expected.empty()) {
        // What is left of the file still plays, shorter than the whole click.
        EXPECT_GT(shortFrames, 0u);
        EXPECT_LT(shortFrames, sound.lastFrames);
    }
}

TEST_P(DataMatrix, FailsWithTheExactTextAndPlayGoesOn)
{
    // Should the program wait on the pipe after all, it is let go after a
    // while and the test fails on the text instead of hanging.
    std::vector<fs::path> pipes;
    if (GetParam().breakage == Breakage::Pipe)
        pipes.push_back(HostFile());
    RunawayGuard guard(pipes);
    switch (GetParam().moment) {
    case Moment::StartUp:
        AfterStartUp();
        break;
    case Moment::NewGameEasy:
        AtNewGame(true);
        break;
    case Moment::NewGameHard:
        AtNewGame(false);
        break;
    case Moment::FaceClick:
        AtFaceClick();
        break;
    case Moment::Covering:
        AtCovering();
        break;
    case Moment::ClickSound:
        AtClickSound();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DataMatrix, ::testing::ValuesIn(allCases()), caseName);
