// The error box of a failing card opens before any key or click that came
// after that card acts: input given while a long click sound holds the game
// reaches it in order, and once one of them fails, the rest meet the modal
// box.
#include "BlackBox.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// A click sound of `seconds`: a quiet 440 Hz tone, 16-bit mono at 44.1 kHz.
void writeTone(const fs::path& file, double seconds)
{
    const uint32_t rate = 44100;
    const auto frames = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(2 * M_PI * 440 * i / rate))));
}

std::string faceFile(int pair)
{
    return std::string("Data/Pics/Produkte/") + (pair < 10 ? "0" : "") + std::to_string(pair) + ".jpg";
}

}  // namespace

class LearntBoard : public BlackBoxTest {
protected:
    // Turns the card in the focus frame by Space and returns its pair.
    int SpaceShows(const Board& board, int cell)
    {
        Desk().Key("space");
        Looks::Seen seen;
        if (!Poll(5s, [&] { return (seen = Look(board.cells[cell])).kind == Looks::Seen::Face; }))
            Fail("expected cell " + std::to_string(cell) + " to show a face after Space; it shows " + seen.Text());
        return seen.pair;
    }
    // Waits until the attempt over the cells is judged a miss and both show
    // their backs again; false when it was a pair.
    bool CoveredAgain(const Board& board, int a, int b, bool pair)
    {
        if (pair) {
            if (!Poll(8s, [&] { return Look(board.cells[a]).kind == Looks::Seen::Other; }))
                Fail("expected the found pair to leave the board");
            return false;
        }
        if (!Poll(8s, [&] {
                return Look(board.cells[a]).kind == Looks::Seen::Back && Look(board.cells[b]).kind == Looks::Seen::Back;
            }))
            Fail("expected the missed attempt to be turned back within 8 s");
        return true;
    }
};

// Catches input acted on between a failing card and its error box: the
// first card turned (its click sound lasts 0.8 s), then during that sound,
// by keys Right, Space, Right, Space, or by mouse clicks on the second and
// third card. The second card's face is missing: its box must open before
// the last key or click acts, so the third card stays face down, beneath
// the box and after it.
class BoxBeforeInput : public LearntBoard, public ::testing::WithParamInterface<bool> {};

TEST_P(BoxBeforeInput, InputGivenBeforeAFailingCardsBoxDoesNotActBeforeIt)
{
    const bool mouse = GetParam();
    GameProcess::Options o;
    // A device that takes the sound; the program itself waits as long as
    // the sound lasts.
    o.alsaConfig = "pcm.!default { type null }\n";
    Launch(o);
    TopLevel game = PressStart(WaitForStartWindow());

    // Which pairs lie on the first three cells of the top row, learnt by
    // playing two attempts over them; a deal where two of them pair up is
    // dealt anew.
    Board board;
    int pairs[3] = {0, 0, 0};
    for (int deal = 0;; ++deal) {
        if (deal == 6)
            Fail("six deals in a row paired two of the first three cards");
        if (deal > 0)
            ChooseMenu(game, 0, 0, 3, "Spiel > Neues Spiel");
        board = FindBoard(game, true);
        WaitForKeyboard(game, "the game window");
        pairs[0] = SpaceShows(board, 0);
        Desk().Key("Right");
        pairs[1] = SpaceShows(board, 1);
        if (!CoveredAgain(board, 0, 1, pairs[0] == pairs[1]))
            continue;
        Desk().Key("Right");
        pairs[2] = SpaceShows(board, 2);
        Desk().Key("Left");
        Desk().Key("space");
        if (!CoveredAgain(board, 2, 1, pairs[2] == pairs[1]))
            continue;
        if (pairs[2] == pairs[0])
            continue;
        break;
    }
    Desk().Key("Left");  // the frame back on the first card

    writeTone(Game().WorkDir() / "Data/Sound/Click.wav", 0.8);
    fs::remove(Game().WorkDir() / faceFile(pairs[1]));

    if (mouse)
        Desk().Click(board.cells[0].center());
    else
        Desk().Key("space");
    if (!Poll(3s, [&] { return Look(board.cells[0]).kind == Looks::Seen::Face; }))
        Fail("expected the first card to turn");
    // The sound holds the game for 0.8 s from here on.
    if (mouse) {
        Desk().Click(board.cells[1].center());
        Desk().Click(board.cells[2].center());
    } else {
        for (const char* key : {"Right", "space", "Right", "space"})
            Desk().Key(key);
    }

    const TopLevel box = WaitForWindow("Korvan-Memo", 10s, [&](const TopLevel& t) { return t.id != game.id; },
                                       "the error box of the missing face");
    auto thirdStaysDown = [&](const std::string& when) {
        const auto seen = Look(board.cells[2]);
        if (seen.kind != Looks::Seen::Back)
            Fail("the third card acted on input given before the error box, " + when + ": it shows " + seen.Text());
        const auto second = Look(board.cells[1]);
        if (second.kind != Looks::Seen::Back)
            Fail("the card with the missing face shows " + second.Text() + " " + when);
    };
    thirdStaysDown("when the box opened");
    if (!Desk().Ping(game.id, 10000))
        Fail("expected the program to answer a ping while its box is open");
    thirdStaysDown("while the box is open");

    WaitForKeyboard(box, "the error box");
    Desk().Key("Return");
    WaitUntilUnmapped(box.id, "the error box after Return");
    if (!Desk().Ping(game.id, 10000))
        Fail("expected the program to answer a ping after its box");
    thirdStaysDown("after the box was confirmed");
    EXPECT_EQ(Look(board.cells[0]).kind, Looks::Seen::Face) << "the first card is still open";
    EXPECT_EQ(Named("Korvan-Memo").size(), 1u) << "another box followed";

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}

INSTANTIATE_TEST_SUITE_P(ByKeysAndByMouse, BoxBeforeInput, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mouse" : "Keys"; });
