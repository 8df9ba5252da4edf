// Ends and hostile files that only the real program shows: the session's
// signals, the X server going away, a start-up background that is a named
// pipe, and a Qt scale no screen can show.
#include "BlackBox.h"

#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

enum class Moment { StartWindow, MidGame, ErrorBoxInGame, ErrorBoxAtStartUp };

struct SignalCase {
    const char* name;
    int signal;
    Moment moment;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase signalCases[] = {
    {"TermAtTheStartWindow", SIGTERM, Moment::StartWindow},
    {"IntAtTheStartWindow", SIGINT, Moment::StartWindow},
    {"HupAtTheStartWindow", SIGHUP, Moment::StartWindow},
    {"TermMidGame", SIGTERM, Moment::MidGame},
    {"IntMidGame", SIGINT, Moment::MidGame},
    {"HupMidGame", SIGHUP, Moment::MidGame},
    {"TermWhileAnErrorBoxIsOpenInTheGame", SIGTERM, Moment::ErrorBoxInGame},
    {"TermWhileTheStartUpErrorBoxIsOpen", SIGTERM, Moment::ErrorBoxAtStartUp},
};

class SignalEndTest : public BlackBoxTest, public ::testing::WithParamInterface<SignalCase> {};

}  // namespace

// Catches a session's logout (SIGTERM), Ctrl+C (SIGINT) or a closed terminal
// (SIGHUP) killing the program with 143, 130 or 129 instead of ending it as
// "Beenden" does, and a signal lost while a modal error box runs its own
// event loop.
TEST_P(SignalEndTest, EndsAsBeendenDoesWithCodeZero)
{
    const SignalCase& c = GetParam();
    GameProcess::Options options;
    if (c.moment == Moment::ErrorBoxInGame)
        for (int k = 1; k <= 8; ++k)
            options.remove.push_back("Data/Pics/Produkte/0" + std::to_string(k) + ".jpg");
    if (c.moment == Moment::ErrorBoxAtStartUp)
        options.remove = {"Data/Pics/Back/backL.jpg"};
    Launch(options);
    std::vector<unsigned long> windows;
    if (c.moment == Moment::ErrorBoxAtStartUp) {
        windows.push_back(WaitForWindow("Korvan-Memo", 15s, {}, "the error box").id);
    } else {
        const TopLevel start = WaitForStartWindow();
        windows.push_back(start.id);
        if (c.moment != Moment::StartWindow) {
            const TopLevel game = PressStart(start);
            windows.push_back(game.id);
            Board board = FindBoard(game, true);
            if (c.moment == Moment::MidGame) {
                TurnCard(board, 0);
            } else {
                WaitUntilReady(game, "the game window");
                Desk().Click(board.cells[0].center());
                const TopLevel box = WaitForWindow("Korvan-Memo", 8s,
                                                   [&](const TopLevel& t) { return t.id != game.id; },
                                                   "the error box of a missing face");
                windows.push_back(box.id);
            }
        }
    }
    ASSERT_EQ(kill(Game().Pid(), c.signal), 0);
    ExpectCleanExit("after the signal");
    for (unsigned long id : windows)
        EXPECT_FALSE(Desk().Viewable(id)) << "window " << id << " still shown";
}

INSTANTIATE_TEST_SUITE_P(Blackbox, SignalEndTest, ::testing::ValuesIn(signalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches the X server lost mid-game ending the program with 1 and Qt's
// lines ("The X11 connection broke …"), or leaving it running without a
// display.
TEST_F(BlackBoxTest, XServerLostMidGameEndsWithOneLineAndCodeZero)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    Board board = FindBoard(game, true);
    TurnCard(board, 0);
    const size_t before = lines(Game().Stderr()).size();
    LoseXServer();
    const auto code = Game().WaitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "the program still runs without its X server";
    EXPECT_EQ(*code, 0) << "stderr:\n" << Game().Stderr();
    const std::vector<std::string> after = lines(Game().Stderr());
    ASSERT_EQ(after.size(), before + 1) << "stderr:\n" << Game().Stderr();
    EXPECT_EQ(after.back().rfind("korvan-memo: ", 0), 0u) << after.back();
}

// Catches the Wayland compositor lost under the shown start window ending
// the program with Qt's code and its line, or leaving it running.
TEST(WaylandLostTest, CompositorLostEndsWithOneLineAndCodeZero)
{
    auto weston = std::make_unique<Compositor>();
    GameProcess::Options options;
    options.platform = "wayland";
    options.waylandDisplay = weston->Socket();
    options.waylandRuntime = weston->RuntimeDir();
    GameProcess game("", options);
    const Looks looks(DataSource());
    const QImage piece = looks.StartBackground().copy(0, 0, 60, 243);
    const bool shown = Poll(
        20s,
        [&] {
            const std::filesystem::path file = weston->Screenshot();
            return !file.empty() && FindPicture(QImage(QString::fromStdString(file.string())), piece).has_value();
        },
        200ms);
    ASSERT_TRUE(shown) << "the start window never showed; weston says:\n" << weston->Log();
    const size_t before = lines(game.Stderr()).size();
    weston.reset();
    const auto code = game.WaitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "the program still runs without its compositor";
    EXPECT_EQ(*code, 0) << "stderr:\n" << game.Stderr();
    const std::vector<std::string> after = lines(game.Stderr());
    ASSERT_EQ(after.size(), before + 1) << "stderr:\n" << game.Stderr();
    EXPECT_EQ(after.back().rfind("korvan-memo: ", 0), 0u) << after.back();
}

// Catches a start-up that waits for good on a background nobody writes (as
// a hung network share behaves): no window, no box, a process left running.
TEST_F(BlackBoxTest, StartBackgroundThatIsANamedPipeShowsTheErrorBoxThenExitsWithZero)
{
    GameProcess::Options options;
    options.prepare = [](const std::filesystem::path& work) {
        const std::filesystem::path file = work / "Data/Pics/Back/backL.jpg";
        std::filesystem::remove(file);
        if (::mkfifo(file.c_str(), 0644) != 0)
            throw std::runtime_error("cannot make a named pipe at " + file.string());
    };
    Launch(options);
    const TopLevel box = WaitForWindow("Korvan-Memo", 15s, {}, "the error box");
    ASSERT_EQ(Desk().Windows().size(), 1u) << Desk().Describe();
    WaitForKeyboard(box, "the error box");
    Desk().Key("Return");
    ExpectCleanExit("after OK in the error box");
    EXPECT_EQ(Desk().EverMapped().size(), 1u) << "windows other than the error box were mapped";
}

namespace {

class HostileScaleTest : public BlackBoxTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// Catches a QT_SCALE_FACTOR of 0, below 0, far above any screen or no number
// at all reaching Qt: a start window of one pixel, of 65216 pixels at
// −400, −400, or of 32767 pixels off the screen.
TEST_P(HostileScaleTest, StartWindowAtItsDesignedPlaceAndSize)
{
    GameProcess::Options options;
    options.env = {std::string("QT_SCALE_FACTOR=") + GetParam()};
    Launch(options);
    WaitForStartWindow();
    ASSERT_EQ(kill(Game().Pid(), SIGTERM), 0);
    ExpectCleanExit("after SIGTERM");
}

INSTANTIATE_TEST_SUITE_P(Blackbox, HostileScaleTest, ::testing::Values("0", "-1", "100", "abc"),
                         [](const auto& info) {
                             const std::string v = info.param;
                             return v == "0" ? std::string("Zero") : v == "-1" ? std::string("Negative")
                                                         : v == "100"          ? std::string("AHundred")
                                                                               : std::string("NotANumber");
                         });
