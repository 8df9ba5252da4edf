// The headless program fixture.
#include "support/Program.h"

#include "app/Startup.h"
#include "platform/core/WallClock.h"
#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"
#include "platform/core/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Ending the program outside a running event loop (a test pressing
// "Beenden" without the loop) leaves Qt's request to quit pending, and
// every event loop started later in this process returns at once without
// running. One round of the application's own loop takes the request up.
void TakeUpPendingQuit()
{
    // The result of this short loop tells whether a quit is pending: a loop that really runs is
    // ended by the zero timer with 1, one that returns at once gives -1.
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    if (probe.exec() != -1)
        return;
    // Ends the application's loop should it run after all; without this timer exec could wait here
    // for good.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace

void ProgramTest::SetUp()
{
    // Every test begins with the game's state as the program begins, and
    // leaves nothing behind for the next one, whatever order they run in.
    ResetGameState();
    TakeUpPendingQuit();
    previousDir_ = fs::current_path();
    // The process id and a random number keep test processes that run side by side out of each
    // other's folder.
    scratch_ = fs::temp_directory_path() /
               ("korvan-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(scratch_);
    fs::copy(KORVAN_DATA_DIR, scratch_ / "Data", fs::copy_options::recursive);
    fs::current_path(scratch_);

    // The second source gives milliseconds with the hand-set steps taken out: Advance(2) raises it
    // by 2000, while StepWallClock(3600) adds 3600 to both `now` and `wallSteps` and leaves it
    // unchanged. Both lambdas read this fixture, so TearDown has to replace them.
    platform::SetClockSource([this] { return now; }, [this] { return (now - wallSteps) * 1000; });
    platform::SetSoundOutput(&sound);
    platform::SetErrorReporter([this](const std::string& m) { errors.push_back(m); });
}

void ProgramTest::TearDown()
{
    // The windows go first, while the clock, sound output and error reporter set for them are
    // still in place.
    app.reset();
    platform::SetErrorReporter({});
    platform::SetSoundOutput(nullptr);
    platform::SetClockSource({});
    // The process leaves the scratch folder before deleting it; the error code keeps a failed
    // deletion from throwing.
    fs::current_path(previousDir_);
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    ResetGameState();
    TakeUpPendingQuit();
}

bool ProgramTest::CreateWindows()
{
    app = std::make_unique<platform::Application>();
    app->SetTitle("Korvan-Memo");
    try {
        ::CreateWindows(*app);
    } catch (const std::exception& e) {
        // Lands in `errors` through the reporter set in SetUp, unless the test has replaced it.
        platform::ReportError(e.what());
        return false;
    }
    return true;
}

void ProgramTest::StartGame(bool easy)
{
    // A failed ASSERT returns from this method alone; the calling test runs on unless it checks
    // for itself.
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    if (!easy)
        Begin->schwer.Click();
    Begin->BtBtn_Game.Click();
}

void ProgramTest::PlayLevel(bool easy)
{
    if (!Game)
        StartGame(true);
    if (!easy)
        Game->Schwer.Action()->trigger();
    else if (!easyMode)
        Game->Leicht.Action()->trigger();
}

void ProgramTest::Break(const std::string& programPath, Damage damage)
{
    const fs::path file = scratch_ / platform::HostPath(programPath);
    switch (damage) {
    case Damage::Missing:
        fs::remove(file);
        break;
    case Damage::Empty:
        fs::resize_file(file, 0);
        break;
    case Damage::Truncated:
        fs::resize_file(file, fs::file_size(file) / 2);
        break;
    case Damage::Garbage: {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // Fixed bytes, so that a failure repeats: 13, 252, 235 and so on. The factor is odd, so
        // each block of 256 bytes holds every value once.
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>((i * 7919 + 13) & 0xff));
        break;
    }
    }
}

void ProgramTest::ClickCard(int n) { QTest::mouseClick(Game->Card(n).Widget(), Qt::LeftButton); }

void ProgramTest::Tick()
{
    platform::RunHandler([] { Game->tm_TimerTimer(); });
}

void ProgramTest::Attempt(int first, int second)
{
    Tick();
    ClickCard(first);
    ClickCard(second);
    // These two seconds count in the game's time: two attempts with Advance(10) between them make
    // 14.
    Advance(2);
    Tick();
}

void ExpectInvariants()
{
    const int cards = easyMode ? 16 : 36;
    const int grid = easyMode ? 4 : 6;
    int flagged = 0;
    for (bool f : faceUp)
        flagged += f;
    EXPECT_TRUE(openCount >= 0 && openCount <= 2) << "openCount " << openCount;
    EXPECT_EQ(openCount, flagged);
    const int maxPair = easyMode ? 8 : 18;
    EXPECT_TRUE(oddPick >= 0 && oddPick <= maxPair);
    EXPECT_TRUE(evenPick >= 0 && evenPick <= maxPair);
    if (awaitingJudge) {
        EXPECT_EQ(openCount, 2);
    }
    EXPECT_FALSE(judgeReady);
    int found = 0;
    for (int k = 1; k <= 18; ++k) {
        // Flags count from 0, pairs and cards from 1: pair 3 is pairFound[2] with cards 5 and 6.
        // The odd card stays as the 60 pixel tray picture, the even one is hidden.
        if (!pairFound[k - 1])
            continue;
        ++found;
        EXPECT_EQ(Game->Card(2 * k - 1).Width(), 60);
        EXPECT_FALSE(Game->Card(2 * k - 1).Enabled());
        EXPECT_FALSE(Game->Card(2 * k).Visible());
    }
    EXPECT_EQ(pairsFound, found);
    EXPECT_EQ(trayCount, found);
    for (int n = 1; n <= 36; ++n) {
        if (n > cards) {
            // 999 marks a card that is not dealt, which in the easy level means cards 17 to 36.
            EXPECT_EQ(cellCol[n - 1], 999);
            EXPECT_EQ(cellRow[n - 1], 999);
            continue;
        }
        EXPECT_TRUE(cellCol[n - 1] >= 0 && cellCol[n - 1] < grid);
        EXPECT_TRUE(cellRow[n - 1] >= 0 && cellRow[n - 1] < grid);
        // Looking at earlier cards only compares each two once. There are as many cards as cells,
        // so no shared cell also means no empty one.
        for (int m = 1; m < n; ++m)
            EXPECT_FALSE(cellCol[m - 1] == cellCol[n - 1] && cellRow[m - 1] == cellRow[n - 1])
                << "cards " << m << " and " << n << " share a cell";
        // A found pair keeps its cells on record but no longer lies there, so the position checks
        // don't apply.
        if (pairFound[PairOfCard(n) - 1])
            continue;
        const platform::Picture& card = Game->Card(n);
        EXPECT_EQ(card.Left(), colX[cellCol[n - 1]]);
        EXPECT_EQ(card.Top(), rowY[cellRow[n - 1]]);
        EXPECT_EQ(card.Width(), 100);
        EXPECT_EQ(card.Enabled(), !faceUp[n - 1]) << "card " << n;
    }
}

std::vector<QMessageBox*> OpenBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}
