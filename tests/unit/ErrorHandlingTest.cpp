// How a failure reaches the player: the error box text, the guard around
// every handler (the timer's included, inside a running event loop), and
// what a new game leaves behind when one of its pictures fails to load.
#include "support/Program.h"

#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/Timer.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveTheFullStop)
{
    struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"", ""},
        {"abc.", "abc."},
        {"x", "x."},
        {"JPEG error #53", "JPEG error #53."},
        {"a)", "a)"},     // ')' sorts below '.'
        {"a-", "a-"},     // so does '-'
        {"a ", "a "},
        {"a/", "a/."},    // '/' is the first character above '.'
        {"9", "9."},
        {"Cannot open file \"/x/y.jpg\". No such file or directory",
         "Cannot open file \"/x/y.jpg\". No such file or directory."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ErrorBoxText(c.message), c.text) << '"' << c.message << '"';
}

// Characters above 127 (the second byte of a UTF-8 "ß", say) sort above '.'
// as well; a signed char comparison would leave the full stop off.
TEST(ErrorBoxText, TreatsNonAsciiLastCharacterAsAboveTheFullStop)
{
    EXPECT_EQ(platform::ErrorBoxText("Schlie\xc3\x9f"), "Schlie\xc3\x9f.");
}

class ReportedErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetErrorReporter([this](const std::string& m) { errors.push_back(m); });
    }
    void TearDown() override { platform::SetErrorReporter({}); }
    std::vector<std::string> errors;
};

// The guard reports the message of any exception and swallows the rest with
// an empty message: nothing may escape into the window system's frames.
TEST_F(ReportedErrors, RunHandlerReportsEveryKindOfThrownObject)
{
    platform::RunHandler([] { throw platform::Error("broken"); });
    platform::RunHandler([] { throw std::runtime_error("plain"); });
    platform::RunHandler([] { throw 42; });
    bool ran = false;
    platform::RunHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(errors, (std::vector<std::string>{"broken", "plain", ""}));
}

// A timer handler that throws inside a running event loop: each failure is
// reported and the loop keeps dispatching, so the timer fires again. Without
// the guard the exception would unwind through Qt and end the process.
TEST_F(ReportedErrors, TimerHandlerFailureIsReportedAndTheEventLoopGoesOn)
{
    platform::Form form("timer host");
    platform::Timer timer(form);
    QEventLoop loop;
    int fired = 0;
    timer.SetInterval(5);
    timer.OnTimer([&] {
        ++fired;
        if (fired == 3)
            loop.quit();
        throw platform::Error("tick " + std::to_string(fired));
    });
    timer.SetEnabled(true);
    bool timedOut = false;
    QTimer::singleShot(5000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    timer.SetEnabled(false);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(errors, (std::vector<std::string>{"tick 1", "tick 2", "tick 3"}));
}

// A failing load inside the start button's handler: the error is reported,
// the game window stays, and the new game stops at the failing card: card 1
// has its cell and place, no later card is dealt. The program goes on, and a
// new game with the file back in place deals the whole board.
TEST_F(ProgramTest, MissingCardBackStopsTheNewGameAtTheFirstCardAndTheProgramGoesOn)
{
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    Break("Data\\Pics\\leer.jpg", Damage::Missing);
    QTest::mouseClick(Begin->BtBtn_Game.Widget(), Qt::LeftButton);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file \"" + (Scratch() / "Data/Pics/leer.jpg").string() +
                             "\". No such file or directory");
    EXPECT_TRUE(Game->Visible());
    EXPECT_FALSE(Begin->Visible());
    EXPECT_FALSE(app->Terminated());

    ASSERT_NE(cellCol[0], 999);
    ASSERT_NE(cellRow[0], 999);
    EXPECT_EQ(Game->Card(1).Left(), colX[cellCol[0]]);
    EXPECT_EQ(Game->Card(1).Top(), rowY[cellRow[0]]);
    EXPECT_TRUE(Game->Card(1).Image().isNull()) << "card 1 shows a picture although its load failed";
    for (int n = 2; n <= 36; ++n) {
        EXPECT_EQ(cellCol[n - 1], 999) << "card " << n;
        EXPECT_EQ(cellRow[n - 1], 999) << "card " << n;
    }
    // Steps before the deal stayed done.
    EXPECT_EQ(Game->Width(), 476);
    EXPECT_EQ(shownWidth, 476);
    EXPECT_TRUE(Game->tm_Timer.Enabled());

    fs::copy_file(fs::path(KORVAN_DATA_DIR) / "Pics/leer.jpg", Scratch() / "Data/Pics/leer.jpg");
    Game->game.Action()->trigger();
    EXPECT_EQ(errors.size(), 1u);
    ExpectInvariants();
    for (int n = 1; n <= 16; ++n)
        EXPECT_FALSE(Game->Card(n).Image().isNull()) << "card " << n;
}

// A broken background stops the new game at its load: the window already has
// the level's size (set before the load), but the status labels have not
// moved yet and nothing is dealt. A later new game with the file restored
// recovers completely.
TEST_F(ProgramTest, BrokenBackgroundStopsTheNewGameAtItsLoad)
{
    struct {
        const char* path;
        const char* host;
        bool easy;
        Damage damage;
        std::string error;
    } cases[] = {
        {"Data\\Pics\\Back\\backS.jpg", "Pics/Back/backS.jpg", false, Damage::Garbage, "JPEG error #53"},
        {"Data\\Pics\\Back\\backR_1.jpg", "Pics/Back/backR_1.jpg", true, Damage::Empty, "JPEG error #42"},
        {"Data\\Pics\\Back\\backR_1.jpg", "Pics/Back/backR_1.jpg", false, Damage::Missing, ""},
    };
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    Begin->BtBtn_Game.Click();
    ASSERT_TRUE(errors.empty());
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.error.empty())
            c.error = "Cannot open file \"" + (Scratch() / "Data" / c.host).string() + "\". No such file or directory";
        errors.clear();
        // Leave the board in a known state: labels back at their layout
        // place, all cells free.
        for (platform::Label* l : {&Game->lbl_Pkt, &Game->lbl_Time, &Game->lbl_Sek})
            l->SetTop(640);
        for (int i = 0; i < 36; ++i)
            cellCol[i] = cellRow[i] = -1;

        Break(c.path, c.damage);
        if (c.easy)
            Game->Leicht.Action()->trigger();
        else
            Game->Schwer.Action()->trigger();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
        EXPECT_EQ(Game->Width(), c.easy ? 476 : 711);
        EXPECT_EQ(Game->Height(), c.easy ? 561 : 785);
        for (platform::Label* l : {&Game->lbl_Pkt, &Game->lbl_Time, &Game->lbl_Sek})
            EXPECT_EQ(l->Top(), 640);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(cellCol[i], -1) << "card " << i + 1 << " was dealt after the failure";

        fs::copy_file(fs::path(KORVAN_DATA_DIR) / c.host, Scratch() / "Data" / c.host,
                      fs::copy_options::overwrite_existing);
        Game->game.Action()->trigger();
        EXPECT_EQ(errors.size(), 1u);
        ExpectInvariants();
        EXPECT_EQ(Game->lbl_Sek.Top(), c.easy ? 477 : 700);
    }
}

}  // namespace
