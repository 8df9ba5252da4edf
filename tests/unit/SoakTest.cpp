// Long random play through the real windows: thousands of games, easy and
// hard, with sensible and senseless clicks (open, tray and hidden cards),
// new games and level changes in mid-attempt and side windows opened and
// closed. Catches state that drifts over many games (an invariant broken
// after some rare sequence, an attempt that is never judged, a game that
// can't end) and memory that grows from game to game.
//
// After every event it checks what the player sees as well as the rules'
// variables, wherever the event may have changed it: the status line, the
// cards against the Data files as Qt reads them (and one more card in turn),
// the menu and the words on the buttons of the windows that open.
//
// KORVAN_SOAK_GAMES sets the number of finished games (150 unless set);
// KORVAN_SOAK_SEED sets the seed. The normal run always plays the same
// games from a fixed seed; tools/soak.sh draws a new one for each long run.
// Every run prints its seed.
#include "support/Program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

long long envNumber(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    return std::strtoll(text, nullptr, 10);
}

// Resident memory of this process in kB, as the system counts it.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer holds freed memory back for a while to catch late uses:
// the resident figure then says nothing about leaks, which LeakSanitizer
// checks instead.
constexpr bool residentMemoryIsMeaningful = false;
#else
constexpr bool residentMemoryIsMeaningful = true;
#endif

constexpr long long fixedSeed = 1789;

const std::vector<MenuTitle> gameMenus = {
    {"Spiel", {"Neues Spiel", "Highscore", "Beenden"}},
    {"Schwierigkeitsgrad", {"Leicht", "Schwer"}},
    {"?", {"Hilfe", "Info"}},
};

}  // namespace

class Soak : public ProgramTest {
protected:
    // A click at card n's place, delivered through the window the way the
    // window system does: hidden cards can't be hit, disabled ones ignore
    // it, and whatever visible card lies at that place gets the click.
    void ClickAt(int n)
    {
        QWidget* card = Game->Card(n).Widget();
        QWidget* top = card->window();
        const QPoint at = card->mapTo(top, card->rect().center());
        // A tray card beyond the window's edge, before the window has grown
        // to show it, can't be clicked at all.
        if (top->rect().contains(at))
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
    }

    // The game's timer fires only while it is on: it stops when a game ends.
    void TimerFires()
    {
        if (Game->tm_Timer.Enabled())
            Tick();
    }

    // Resident memory in one and the same state each time: side windows
    // closed, a fresh hard game (the largest board) painted, and the memory
    // the allocator holds free handed back. What stays is what the program
    // keeps; measured in different states the figure would swing by
    // megabytes with the window sizes and the pictures shown.
    long SettledResidentKb()
    {
        Help->BtBtn_End.Click();
        Info->BtBtn_End.Click();
        Highscore->BtBtn_End.Click();
        Game->Schwer.Click();
        dealt_ = true;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        malloc_trim(0);
        return residentKb();
    }

    int Cards() const { return easyMode ? 16 : 36; }
    bool GameOver() const { return pairsFound == (easyMode ? 8 : 18); }
    bool OnBoard(int n) const { return n <= Cards() && !pairFound[PairOfCard(n) - 1]; }

    uint64_t Draw(uint64_t below) { return rng_() % below; }

    // A face-down card on the board, or 0 when there is none.
    int RandomFaceDown()
    {
        int candidates[36];
        int count = 0;
        for (int n = 1; n <= Cards(); ++n)
            if (OnBoard(n) && !faceUp[n - 1])
                candidates[count++] = n;
        return count ? candidates[Draw(count)] : 0;
    }

    // One step of a player who mostly plays, with a fair share of noise.
    void Step()
    {
        const uint64_t r = Draw(1000);
        if (r < 8) {
            Game->game.Click();  // "Neues Spiel", whatever the attempt
            dealt_ = true;
        } else if (r < 12) {
            (Draw(2) ? Game->Leicht : Game->Schwer).Click();
            dealt_ = true;
        } else if (r < 30) {
            ToggleSideWindow();
        } else if (r < 80) {
            ClickAt(1 + static_cast<int>(Draw(36)));  // any card: open, in the tray, hidden
        } else if (r < 180) {
            Advance(static_cast<int>(Draw(2)));
            TimerFires();
        } else if (GameOver()) {
            Game->game.Click();
            dealt_ = true;
        } else if (awaitingJudge) {
            Advance(1);
            TimerFires();
        } else {
            int target = 0;
            if (openCount == 1 && Draw(2)) {
                for (int n = 1; n <= 36; ++n)
                    if (faceUp[n - 1])
                        target = n % 2 ? n + 1 : n - 1;  // the open card's partner
            }
            if (!target)
                target = RandomFaceDown();
            if (target)
                ClickAt(target);
        }
    }

    void ToggleSideWindow()
    {
        switch (Draw(6)) {
        case 0: Game->help.Click(); opened_ = Help; break;
        case 1: Game->about.Click(); opened_ = Info; break;
        case 2: Game->high.Click(); opened_ = Highscore; break;
        case 3: Help->BtBtn_End.Click(); break;
        case 4: Info->BtBtn_End.Click(); break;
        default: Highscore->BtBtn_End.Click(); break;
        }
    }

    // How a card should look; a change means the event turned, covered,
    // took or hid it.
    enum class Look { Hidden, Back, Face, Tray };
    Look LookOf(int n) const
    {
        if (n > Cards())
            return Look::Hidden;
        if (pairFound[PairOfCard(n) - 1])
            return n % 2 ? Look::Tray : Look::Hidden;
        return faceUp[n - 1] ? Look::Face : Look::Back;
    }

    // What the status line shows and where: it is looked at again whenever
    // this changes.
    std::string StatusLine() const
    {
        std::string line = std::to_string(Game->Width());
        for (const platform::Label* l : {&Game->lbl_Pkt, &Game->lbl_Punkte, &Game->lbl_Versuche, &Game->lbl_Klick,
                                         &Game->lbl_Zeit, &Game->lbl_Time, &Game->lbl_Sek})
            line += "|" + l->Caption() + "@" + std::to_string(l->Left()) + "," + std::to_string(l->Top());
        return line;
    }

    // What the player sees after an event, looked at where the event may
    // have changed it, so that a long run stays quick: the status line when
    // its texts or places changed; every card after a deal, else the cards
    // whose look changed, and every third event one more card in turn; the
    // menu after a deal and the button of a side window just opened.
    void ExpectWhatThePlayerSees(long long event)
    {
        const std::string line = StatusLine();
        if (dealt_ || line != statusLine_) {
            EXPECT_TRUE(StatusLineReadable());
        }
        statusLine_ = line;
        const int inTurn = event % 3 ? 0 : 1 + static_cast<int>(event / 3 % 36);
        for (int n = 1; n <= 36; ++n) {
            const Look look = LookOf(n);
            if (dealt_ || look != looks_[n - 1] || n == inTurn) {
                EXPECT_TRUE(CardLooksRight(n));
            }
            looks_[n - 1] = look;
        }
        if (dealt_) {
            EXPECT_TRUE(MenuBarReads(*Game, gameMenus));
        }
        if (opened_ == Help) {
            EXPECT_TRUE(ButtonReads(Help->BtBtn_End, QStringLiteral("Schließen")));
        } else if (opened_ == Info) {
            EXPECT_TRUE(ButtonReads(Info->BtBtn_End, QStringLiteral("Schließen")));
        } else if (opened_ == Highscore) {
            EXPECT_TRUE(ButtonReads(Highscore->BtBtn_End, QStringLiteral("Schließen")));
        }
        dealt_ = false;
        opened_ = nullptr;
    }

    std::mt19937_64 rng_;
    Look looks_[36] = {};
    std::string statusLine_;
    bool dealt_ = true;
    platform::Form* opened_ = nullptr;
};

TEST_F(Soak, RandomPlayKeepsTheInvariantsAndMemoryStaysFlat)
{
    const long long games = envNumber("KORVAN_SOAK_GAMES", 150);
    const uint64_t seed = static_cast<uint64_t>(envNumber("KORVAN_SOAK_SEED", fixedSeed));
    std::cout << "soak: " << games << " games, seed " << seed << " (KORVAN_SOAK_SEED=" << seed << " repeats it)"
              << std::endl;
    RecordProperty("seed", std::to_string(seed));
    rng_.seed(seed);

    const long long baselineGame = games >= 200 ? 100 : games / 3;
    long baselineKb = -1;
    StartGame(Draw(2) == 0);
    Game->Show();

    long long events = 0;
    long long eventsThisGame = 0;
    int finished = 0;
    while (finished < games) {
        const int playedBefore = gamesPlayed;
        const double attemptsBefore = attempts;
        const bool waitingBefore = awaitingJudge;
        Step();
        // The event loop's turn between two inputs: paints, deferred work.
        QCoreApplication::processEvents();
        ++events;
        ++eventsThisGame;

        ExpectInvariants();
        ExpectWhatThePlayerSees(events);
        EXPECT_TRUE(errors.empty());
        EXPECT_GE(score, 0.0);
        // A judged attempt counts exactly once.
        if (waitingBefore && openCount == 0 && attempts > 0) {
            EXPECT_EQ(attempts, attemptsBefore + 1);
        }
        if (gamesPlayed != playedBefore) {
            EXPECT_EQ(gamesPlayed, playedBefore + 1);
            EXPECT_TRUE(GameOver());
            EXPECT_FALSE(Game->tm_Timer.Enabled());
            EXPECT_TRUE(Highscore->Visible());
            EXPECT_TRUE(ButtonReads(Highscore->BtBtn_End, QStringLiteral("Schließen")));
            ++finished;
            eventsThisGame = 0;
            if (finished == baselineGame)
                baselineKb = SettledResidentKb();
        }
        // Even a poor player finds every pair in far fewer steps: a game
        // that runs this long is stuck.
        EXPECT_LT(eventsThisGame, 20000) << "a game does not end";
        if (HasFailure()) {
            ADD_FAILURE() << "stopped at event " << events << " of game " << finished + 1
                          << "; repeat with KORVAN_SOAK_SEED=" << seed;
            return;
        }
    }
    const long endKb = SettledResidentKb();
    std::cout << "soak: " << events << " events; VmRSS " << baselineKb << " kB at game " << baselineGame << ", "
              << endKb << " kB at game " << games << " (" << (endKb - baselineKb) << " kB more)" << std::endl;
    RecordProperty("rss_kb_baseline", std::to_string(baselineKb));
    RecordProperty("rss_kb_end", std::to_string(endKb));
    if (!residentMemoryIsMeaningful) {
        std::cout << "soak: memory growth not judged in a sanitizer build" << std::endl;
        return;
    }
    ASSERT_GT(baselineKb, 0);
    EXPECT_LE(endKb - baselineKb, 1024) << "resident memory grew by more than 1 MB";
}
