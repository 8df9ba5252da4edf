// The black-box fixture and the player.
#include "BlackBox.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Client sizes of the windows this player knows: the start window, and the
// game window as a new game sizes it (outer 476 × 561 or 711 × 785 less the
// nominal frame, caption and menu line).
constexpr int StartClientWidth = 388;
constexpr int StartClientHeight = 243;
constexpr int EasyClientWidth = 470, EasyClientHeight = 516;
constexpr int HardClientWidth = 705, HardClientHeight = 740;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

std::string RectText(const QRect& r)
{
    std::ostringstream s;
    s << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return s.str();
}

std::string PlaceText(const TopLevel& t)
{
    std::ostringstream s;
    s << RectText(t.rect) << " with its frame's corner at " << t.frame.x() << "," << t.frame.y();
    return s.str();
}

bool At(const TopLevel& t, QPoint corner, QSize size) { return t.frame.topLeft() == corner && t.rect.size() == size; }

namespace {

int shownAt(double scale, int layout) { return static_cast<int>(std::lround(layout * scale)); }

// A layout rectangle as a screen at `scale` shows it: its edges scaled.
QRect shownRect(double scale, QPoint origin, int x, int y, int w, int h)
{
    const int left = shownAt(scale, x), top = shownAt(scale, y);
    return QRect(origin.x() + left, origin.y() + top, shownAt(scale, x + w) - left, shownAt(scale, y + h) - top);
}

// A screenshot brought to the size of the picture it is compared with.
QImage asLarge(const QImage& seen, QSize reference)
{
    if (seen.size() == reference)
        return seen;
    return seen.scaled(reference, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int Board::Shown(int layout) const { return shownAt(scale, layout); }

QRect Board::TraySlot(int n) const
{
    const int perColumn = easy ? 4 : 9;
    const int column = (n - 1) / perColumn;
    const int row = (n - 1) % perColumn;
    const int x = (easy ? 489 : 724) + 75 * column;
    return shownRect(scale, client, x, 10 + 70 * row, 60, 60);
}

int Board::WidthFor(int n) const
{
    const bool secondColumn = n > (easy ? 4 : 9);
    const int outer = easy ? (secondColumn ? 641 : 565) : (secondColumn ? 875 : 800);
    return Shown(outer - 6);
}

int BlackBoxTest::Shown(int layout) const { return shownAt(scale, layout); }

QPoint BlackBoxTest::ShownCorner(QPoint layout)
{
    const QPoint at(Shown(layout.x()), Shown(layout.y()));
    if (!expectScaled)
        return at;
    const QRect work = screen_->WorkArea();
    return QPoint(std::max(at.x(), work.x()), std::max(at.y(), work.y()));
}

QSize BlackBoxTest::ShownWindow(int clientWidth, int clientHeight) const
{
    return QSize(Shown(clientWidth), Shown(clientHeight) + menuHeight);
}

namespace {

// The family fontconfig gives a program that asks for `family`, with the
// clean home the program runs with: every name the face is known by.
std::string fontFor(const std::string& family)
{
    const fs::path home = fs::temp_directory_path() / "korvan-bb-fonthome";
    fs::create_directories(home);
    const std::string command = "HOME=" + home.string()
                                + " fc-match -f '%{family}' '" + family + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

}  // namespace

void BlackBoxTest::SetUp()
{
    // The window sizes and places measured here hold for the labels in
    // Open Sans; without it fontconfig hands out another face and every
    // text is set differently.
    for (const std::string family : {"Open Sans", "Open Sans Light"}) {
        static std::map<std::string, std::string> known;
        if (!known.count(family))
            known[family] = fontFor(family);
        const std::string& got = known[family];
        bool named = false;
        for (size_t from = 0; from <= got.size();) {
            const size_t comma = std::min(got.find(',', from), got.size());
            named = named || got.substr(from, comma - from) == family;
            from = comma + 1;
        }
        ASSERT_TRUE(named) << "fontconfig gives \"" << got << "\" for \"" << family
                           << "\" (is the package fonts-open-sans installed?)";
    }
    server_ = std::make_unique<XServer>(screenSize);
    screen_ = std::make_unique<Desktop>(server_->Display());
    looks_ = std::make_unique<Looks>(DataSource());
}

void BlackBoxTest::TearDown()
{
    if (game_ && HasFailure()) {
        game_->KeepFiles();
        std::cout << "scratch folder kept: " << game_->WorkDir().parent_path().string() << "\nprogram's stderr:\n"
                  << game_->Stderr() << std::endl;
    }
    game_.reset();
    screen_.reset();
    manager_.reset();
    server_.reset();
}

void BlackBoxTest::UseWindowManager(WindowManager::Kind kind)
{
    screen_.reset();
    manager_ = std::make_unique<WindowManager>(kind, server_->Display());
    screen_ = std::make_unique<Desktop>(server_->Display());
}

void BlackBoxTest::LoseXServer()
{
    screen_.reset();
    manager_.reset();
    server_.reset();
}

void BlackBoxTest::Launch(GameProcess::Options options)
{
    game_ = std::make_unique<GameProcess>(server_->Display(), std::move(options));
}

void BlackBoxTest::Fail(const std::string& what)
{
    std::ostringstream msg;
    msg << what;
    if (screen_) {
        msg << "\n" << screen_->Describe();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fs::path dir = KORVAN_BB_FAILURES;
        fs::create_directories(dir);
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "blackbox";
        std::replace(name.begin(), name.end(), '/', '_');
        const fs::path shot = dir / (name + "-" + std::to_string(++shots_) + ".png");
        if (screen_->GrabAll().save(QString::fromStdString(shot.string())))
            msg << "\nscreenshot: " << shot.string();
        // Beside what the screen shows, what the program itself drew in each
        // of its windows: where the two differ, the compositor lags behind.
        int own = 0;
        for (const auto& t : screen_->TopLevels()) {
            if (t.name.rfind("Korvan-Memo", 0) != 0)
                continue;
            const fs::path drawn = dir / (name + "-" + std::to_string(shots_) + "-window" + std::to_string(++own) + ".png");
            if (screen_->GrabOwn(t.id).save(QString::fromStdString(drawn.string())))
                msg << "\nwhat \"" << t.name << "\" drew itself: " << drawn.string();
        }
    }
    if (game_ && !game_->Running())
        msg << "\nthe program has ended (exit code " << game_->WaitForExit(0ms).value_or(-1) << ")";
    throw std::runtime_error(msg.str());
}

void BlackBoxTest::WaitUntilReady(const TopLevel& window, const std::string& what) { waitUntilReady(window, what, true); }

void BlackBoxTest::waitUntilReady(const TopLevel& window, const std::string& what, bool comesForward)
{
    if (!Poll(5s, [&] { return screen_->Viewable(window.id); }))
        Fail("expected " + what + " to be shown within 5 s; X does not show it");
    if (!screen_->Ping(window.id, 10000))
        Fail("expected the program to answer a ping on " + what + " within 10 s; it did not");
    // A menu is the program's own: no window manager has a say in it.
    if (window.popup || screen_->WindowManager().empty())
        return;
    // A window shown before another one may lie behind it, the game window
    // behind the high-score window at the end of a game say.
    if (!comesForward)
        return;
    // A window the player opens, or clicks, comes to the front with the
    // keyboard: the program raises and activates every window it shows.
    // Until then a click can go to the window it was about to cover, or be
    // swallowed by the window manager's own handling.
    if (!Poll(5s, [&] { return screen_->InFront(window.id) && screen_->HasKeyboard(window.id); }))
        Fail("expected " + what + " in front and with the keyboard within 5 s; it is "
             + (screen_->ActiveWindow() == window.id ? "active" : "not active") + ", "
             + (screen_->InFront(window.id) ? "in front" : "not in front") + ", and "
             + (screen_->HasKeyboard(window.id) ? "has the keyboard" : "does not have the keyboard") + "\n"
             + screen_->Describe());
    // A compositing window manager paints a window some time after it has
    // put it in front; until then the player sees what lay there before, and
    // a press on its title bar is not yet taken as the start of a drag.
    if (!Poll(2s, [&] { return screen_->OnScreen(window.id); }))
        std::cout << "note: the screen did not show " << what << " within 2 s" << std::endl;
}

void BlackBoxTest::WaitForKeyboard(const TopLevel& window, const std::string& what)
{
    if (!Poll(5s, [&] { return screen_->HasKeyboard(window.id); }))
        Fail("expected " + what + " to get the keyboard within 5 s; it does not have it");
    WaitUntilReady(window, what);
}

std::vector<TopLevel> BlackBoxTest::Named(const std::string& name)
{
    std::vector<TopLevel> found;
    for (const auto& t : screen_->Windows())
        if (t.name == name)
            found.push_back(t);
    return found;
}

TopLevel BlackBoxTest::WaitForWindow(const std::string& name, std::chrono::milliseconds bound,
                                     const std::function<bool(const TopLevel&)>& also, const std::string& what)
{
    TopLevel hit;
    const bool ok = Poll(bound, [&] {
        for (const auto& t : Named(name))
            if (!also || also(t)) {
                hit = t;
                return true;
            }
        return false;
    });
    if (!ok)
        Fail("expected a window \"" + name + "\"" + (what.empty() ? "" : " (" + what + ")") + " within "
             + std::to_string(bound.count()) + " ms; it did not appear");
    // A click sent while the program is still busy with a new mapping gets
    // lost, also one meant for another window.
    // The window the program showed last comes forward; one shown before
    // another that is still open may lie behind it.
    const auto& mapped = screen_->EverMapped();
    auto lastShown = [&](unsigned long id) {
        long at = -1;
        for (size_t i = 0; i < mapped.size(); ++i)
            if (mapped[i].id == id)
                at = static_cast<long>(i);
        return at;
    };
    bool newest = true;
    for (const auto& t : screen_->Windows())
        if (t.id != hit.id && lastShown(t.id) > lastShown(hit.id))
            newest = false;
    waitUntilReady(hit, "the window \"" + name + "\"", newest);
    return hit;
}

void BlackBoxTest::WaitUntilUnmapped(unsigned long id, const std::string& what, std::chrono::milliseconds bound)
{
    const bool gone = Poll(bound, [&] {
        for (const auto& t : screen_->TopLevels())
            if (t.id == id && t.mapped)
                return false;
        return true;
    });
    if (!gone)
        Fail("expected " + what + " to disappear within " + std::to_string(bound.count()) + " ms; it is still shown");
}

TopLevel BlackBoxTest::WaitForStartWindow()
{
    const TopLevel start = WaitForWindow("Korvan-Memo", 15s, [&](const TopLevel& t) {
        return expectScaled || t.frame.topLeft() == QPoint(200, 200);
    }, "the start window at 200,200");
    if (expectScaled) {
        // The start window's width tells the scale, in hundredths.
        scale = std::round(100.0 * start.rect.width() / StartClientWidth) / 100.0;
        if (start.frame.topLeft() != ShownCorner(QPoint(200, 200)))
            Fail("expected the start window at 200,200 shown at the scale " + std::to_string(scale) + "; it is "
                 + PlaceText(start));
    }
    menuHeight = start.rect.height() - Shown(StartClientHeight);
    if (start.rect.width() != Shown(StartClientWidth) || menuHeight < 10 || menuHeight > 30)
        Fail("expected the start window's client area 388 x 243 below a menu bar of 10 to 30 px; the window is "
             + PlaceText(start));
    // Its client area shows the background picture stretched to 400 x 300;
    // the strip left of the logo and the buttons is nothing else.
    // A compositing window manager fades a new window in.
    double d = 255;
    Poll(3s, [&] {
        const QImage strip =
            screen_->Grab(QRect(start.rect.x(), start.rect.y() + menuHeight, Shown(60), Shown(StartClientHeight)));
        d = Difference(asLarge(strip, QSize(60, StartClientHeight)),
                       looks_->StartBackground().copy(0, 0, 60, StartClientHeight));
        return d < SamePicture;
    });
    if (d >= SamePicture)
        Fail("expected the start window to show its background picture; the difference is " + std::to_string(d));
    return start;
}

TopLevel BlackBoxTest::PressStart(const TopLevel& start)
{
    const QPoint button = start.rect.topLeft() + QPoint(Shown(72 + 122), menuHeight + Shown(120 + 17));
    screen_->Click(button);
    const TopLevel game = WaitForWindow("Korvan-Memo", 8s, [&](const TopLevel& t) {
        return t.id != start.id && At(t, ShownCorner(QPoint(100, 0)), ShownWindow(EasyClientWidth, EasyClientHeight));
    }, "the game window at 100,0 with an easy board, after \"Starten\"");
    WaitUntilUnmapped(start.id, "the start window after \"Starten\"");
    const auto shown = screen_->Windows();
    if (shown.size() != 1)
        Fail("expected only the game window after \"Starten\"");
    WaitUntilReady(game, "the game window");
    return game;
}

void BlackBoxTest::ChooseMenu(const TopLevel& window, int title, int item, int items, const std::string& what)
{
    // A menu's popup opens right below the menu bar, inside the window's width.
    auto popup = [&](int notAtX) -> std::optional<TopLevel> {
        for (const auto& t : screen_->TopLevels())
            if (t.mapped && t.popup && std::abs(t.rect.y() - (window.rect.y() + menuHeight)) <= 4
                && t.rect.x() >= window.rect.x() && t.rect.x() < window.rect.right() && t.rect.x() != notAtX)
                return t;
        return std::nullopt;
    };
    // Under a window manager a person first brings the window to the front
    // and to the keyboard, by a click on the bar's left end, before the first title.
    if (!screen_->WindowManager().empty() && screen_->ActiveWindow() != window.id) {
        screen_->Click(QPoint(window.rect.x() + 3, window.rect.y() + menuHeight / 2));
        if (!Poll(3s, [&] { return screen_->ActiveWindow() == window.id; }))
            Fail("expected \"" + window.name + "\" to become the active window after a click on its menu bar");
        WaitUntilReady(window, "\"" + window.name + "\" made active");
    }
    // The titles as the menu bar shows them: runs of dark letters on the
    // light bar, apart by more than a letter's gap. Clicking a title opens
    // its menu whichever window has the keyboard.
    std::vector<int> centres;
    Poll(2s, [&] {
        const QImage bar = screen_->Grab(QRect(window.rect.topLeft(), QSize(window.rect.width(), menuHeight)));
        // The bar's own edges are left out; letters are drawn smooth, so
        // their thin strokes are only a little darker than the bar. Its left
        // end is a place no side window covers.
        centres = MenuTitleCentres(bar, 9, 60);
        return static_cast<int>(centres.size()) > title;
    });
    if (static_cast<int>(centres.size()) <= title)
        Fail("expected at least " + std::to_string(title + 1) + " menu titles in the menu bar for " + what + "; saw "
             + std::to_string(centres.size()));
    if (std::getenv("KORVAN_BB_DEBUG")) {
        std::cout << "menu titles of " << window.name << " at";
        for (int c : centres)
            std::cout << " " << c;
        std::cout << std::endl;
    }
    std::optional<TopLevel> open;
    screen_->Click(window.rect.topLeft() + QPoint(centres[title], menuHeight / 2));
    if (!Poll(5s, [&] { return (open = popup(-1)).has_value(); }))
        Fail("expected menu " + std::to_string(title + 1) + " to open for " + what + " after a click on its title");
    WaitUntilReady(*open, "the menu for " + what);
    const QRect r = open->rect;
    screen_->Click(QPoint(r.center().x(), r.y() + (2 * item + 1) * r.height() / (2 * items)));
    if (!Poll(3s, [&] { return !popup(-1).has_value(); }))
        Fail("expected the menu to close after choosing " + what);
}

void BlackBoxTest::ChooseMenuUntil(const TopLevel& window, int title, int item, int items, const std::string& what,
                                   const std::function<bool()>& happened)
{
    ChooseMenu(window, title, item, items, what);
    if (!Poll(5s, happened))
        Fail("expected " + what + " to take effect within 5 s; the choice did nothing");
}

void BlackBoxTest::ExpectCleanExit(const std::string& after, std::chrono::milliseconds bound)
{
    const auto code = game_->WaitForExit(bound);
    if (!code)
        Fail("expected the program to end " + after + " within " + std::to_string(bound.count())
             + " ms; it still runs");
    if (*code != 0)
        Fail("expected exit code 0 " + after + "; it was " + std::to_string(*code) + "; stderr:\n" + game_->Stderr());
}

Looks::Seen BlackBoxTest::Look(const QRect& cell) { return looks_->Card(screen_->Grab(cell)); }

Looks::Seen BlackBoxTest::LookDrawn(const TopLevel& window, const QRect& cell)
{
    return looks_->Card(screen_->GrabOwn(window.id).copy(cell.translated(-window.rect.topLeft())));
}

Board BlackBoxTest::FindBoard(const TopLevel& gameWindow, bool easy)
{
    Board b;
    b.easy = easy;
    b.grid = easy ? 4 : 6;
    b.pairs = easy ? 8 : 18;
    b.window = gameWindow;
    b.scale = scale;
    const QSize expected =
        easy ? ShownWindow(EasyClientWidth, EasyClientHeight) : ShownWindow(HardClientWidth, HardClientHeight);
    if (!At(gameWindow, ShownCorner(QPoint(100, 0)), expected))
        Fail("expected the game window at 100,0 with size " + std::to_string(expected.width()) + "x"
             + std::to_string(expected.height()) + "; it is " + PlaceText(gameWindow));
    b.client = gameWindow.rect.topLeft() + QPoint(0, menuHeight);
    for (int i = 0; i < b.grid * b.grid; ++i)
        b.cells.push_back(shownRect(scale, b.client, 10 + 117 * (i % b.grid), 10 + 117 * (i / b.grid), 100, 100));
    // Every cell of a fresh deal holds a card face down.
    std::string bad;
    const bool ok = Poll(3s, [&] {
        bad.clear();
        for (size_t i = 0; i < b.cells.size(); ++i) {
            const auto seen = Look(b.cells[i]);
            if (seen.kind != Looks::Seen::Back)
                bad += "\n  cell " + std::to_string(i) + ": " + seen.Text();
        }
        return bad.empty();
    });
    if (!ok) {
        // What the window itself shows decides where the compositor lags.
        std::string drawn;
        for (size_t i = 0; i < b.cells.size(); ++i)
            if (const auto seen = LookDrawn(gameWindow, b.cells[i]); seen.kind != Looks::Seen::Back)
                drawn += "\n  cell " + std::to_string(i) + ": " + seen.Text();
        if (!drawn.empty())
            Fail("expected a card back on every cell of the new board:" + bad + "\nthe window itself shows:" + drawn);
        std::cout << "note: the screen shows an old picture of the new board, the window itself the board:" << bad
                  << std::endl;
    }
    return b;
}

int BlackBoxTest::TurnCard(const Board& board, int cell)
{
    screen_->Click(board.cells[cell].center());
    Looks::Seen seen;
    if (!Poll(3s, [&] { return (seen = Look(board.cells[cell])).kind == Looks::Seen::Face; })) {
        const Looks::Seen drawn = LookDrawn(board.window, board.cells[cell]);
        if (drawn.kind != Looks::Seen::Face)
            Fail("expected cell " + std::to_string(cell) + " to show a face after its click; it shows " + seen.Text());
        std::cout << "note: the screen shows " << seen.Text() << " on cell " << cell
                  << ", the window itself its face: the compositor lags" << std::endl;
        seen = drawn;
    }
    if (seen.pair > board.pairs)
        Fail("cell " + std::to_string(cell) + " shows face " + std::to_string(seen.pair) + ", which is not dealt in a game of "
             + std::to_string(board.pairs) + " pairs");
    return seen.pair;
}

// What the player remembers of the cells.
struct BlackBoxTest::Memory {
    enum State { Unknown, Known, Gone };
    struct Cell {
        State state = Unknown;
        int pair = 0;
    };
    std::vector<Cell> cells;

    // The first cell not yet seen, other than the two given; -1 for none.
    int FirstUnknown(int besides, int besides2 = -1) const
    {
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].state == Unknown && static_cast<int>(i) != besides && static_cast<int>(i) != besides2)
                return static_cast<int>(i);
        return -1;
    }
    // Another cell seen showing the face; -1 for none.
    int Partner(int cell, int pair) const
    {
        for (size_t j = 0; j < cells.size(); ++j)
            if (static_cast<int>(j) != cell && cells[j].state == Known && cells[j].pair == pair)
                return static_cast<int>(j);
        return -1;
    }
    // Two cells seen with the same face and still on the board.
    std::pair<int, int> KnownPair() const
    {
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].state == Known)
                if (const int j = Partner(static_cast<int>(i), cells[i].pair); j > static_cast<int>(i))
                    return {static_cast<int>(i), j};
        return {-1, -1};
    }
};

// What the player noticed while waiting: the window's widths and how long
// the cards stayed open.
struct BlackBoxTest::Watched {
    std::set<int> widths;
    std::vector<double> delays;
};

std::pair<int, int> BlackBoxTest::TurnTwo(const Board& board, Memory& memory, int& pa, int& pb)
{
    auto remember = [&](int i, int pair) {
        Memory::Cell& c = memory.cells[i];
        if (c.state == Memory::Known && c.pair != pair)
            Fail("cell " + std::to_string(i) + " showed face " + std::to_string(c.pair) + " before and face "
                 + std::to_string(pair) + " now");
        int others = 0;
        for (size_t j = 0; j < memory.cells.size(); ++j)
            if (static_cast<int>(j) != i && memory.cells[j].state != Memory::Unknown && memory.cells[j].pair == pair)
                ++others;
        if (others > 1)
            Fail("face " + std::to_string(pair) + " appeared on more than two cells");
        c = {Memory::Known, pair};
    };
    auto [a, b] = memory.KnownPair();
    if (a < 0) {
        a = memory.FirstUnknown(-1);
        if (a < 0)
            Fail("no card left to turn, but pairs are missing");
    }
    pa = TurnCard(board, a);
    remember(a, pa);
    if (b < 0) {
        b = memory.Partner(a, pa);
        if (b < 0)
            b = memory.FirstUnknown(a);
    }
    pb = TurnCard(board, b);
    remember(b, pb);
    return {a, b};
}

TopLevel BlackBoxTest::GameWindowNow(const Board& board)
{
    for (const auto& t : screen_->TopLevels())
        if (t.id == board.window.id)
            return t;
    Fail("the game window has gone");
}

void BlackBoxTest::ExpectFaceDown(const Board& board, int cell, const std::string& when)
{
    if (cell < 0)
        return;
    const auto seen = Look(board.cells[cell]);
    if (seen.kind != Looks::Seen::Back)
        Fail("expected a third card clicked while two are open to stay face down " + when + "; it shows " + seen.Text());
}

BlackBoxTest::Outcome BlackBoxTest::AwaitJudgement(const Board& board, int a, int pa, int b, int pb, int third,
                                                   bool lastPair, const PlayChecks& checks, Watched& watched)
{
    const QImage& full = looks_->BoardBackground(board.easy);
    const QImage background = board.scale == 1.0 ? full
        : full.scaled(board.Shown(full.width()), board.Shown(full.height()), Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // Both cards change together: to backs after a miss, to the bare board
    // after a found pair.
    auto outcomeOf = [&](int cell, int pair) {
        const QImage img = screen_->Grab(board.cells[cell]);
        const auto seen = looks_->Card(img);
        if (seen.kind == Looks::Seen::Face && seen.pair == pair)
            return Outcome::Open;
        if (seen.kind == Looks::Seen::Back)
            return Outcome::Covered;
        if (Difference(img, background.copy(board.cells[cell].translated(-board.client))) < SamePicture)
            return Outcome::Taken;
        return Outcome::Odd;
    };
    // The last pair ends the game, and the high-score window then opens
    // over the board, so the two cells may no longer be in view: its
    // appearance is the judgement.
    auto highscoreShown = [&] {
        for (const auto& t : screen_->Windows())
            if (t.name == "Korvan-Memo Highscore")
                return true;
        return false;
    };
    Outcome oa = Outcome::Open, ob = Outcome::Open, last = Outcome::Open;
    int stable = 0;
    const auto secondFace = Clock::now();
    const bool judged = Poll(6s, [&] {
        ExpectFaceDown(board, third, "while the two are open");
        watched.widths.insert(GameWindowNow(board).rect.width());
        if (checks.whileWaiting)
            checks.whileWaiting();
        if (lastPair && highscoreShown()) {
            oa = ob = Outcome::Taken;
            return true;
        }
        oa = outcomeOf(a, pa);
        ob = outcomeOf(b, pb);
        if (oa == Outcome::Open || ob == Outcome::Open || oa != ob) {
            stable = 0;
            return false;
        }
        stable = (oa == last) ? stable + 1 : 1;
        last = oa;
        return stable >= 2;
    });
    const double delay = seconds(Clock::now() - secondFace);
    const char* names[] = {"still open", "face down", "taken off the board", "something else"};
    if (!judged)
        Fail("expected both cards of the attempt (cells " + std::to_string(a) + ", " + std::to_string(b)
             + ") to be judged within 6 s; they are " + names[static_cast<int>(oa)] + " and "
             + names[static_cast<int>(ob)]);
    ExpectFaceDown(board, third, "after the judgement");
    watched.delays.push_back(delay);
    if (delay < 0.8)
        Fail("expected the judgement one to two seconds after the second card; it came after " + std::to_string(delay)
             + " s");
    if ((pa == pb) != (oa == Outcome::Taken))
        Fail("faces " + std::to_string(pa) + " and " + std::to_string(pb) + " were judged: the cards are "
             + names[static_cast<int>(oa)]);
    return oa;
}

void BlackBoxTest::ExpectInTray(const Board& board, int found, int pair, const PlayChecks& checks, Watched& watched)
{
    const QRect slot = board.TraySlot(found);
    const int target = board.WidthFor(found);
    TopLevel w;
    double slotDiff = 255;
    const bool shown = Poll(3s, [&] {
        w = GameWindowNow(board);
        watched.widths.insert(w.rect.width());
        if (checks.whileWaiting)
            checks.whileWaiting();
        slotDiff = board.scale == 1.0 ? Difference(screen_->Grab(slot), looks_->TrayFace(pair))
                                      : Difference(screen_->Grab(slot), looks_->FaceAt(pair, slot.size()));
        return w.rect.width() == target && slotDiff < SamePicture;
    });
    if (!shown)
        Fail("expected found pair " + std::to_string(found) + " (face " + std::to_string(pair) + ") in its tray slot "
             + RectText(slot) + " and the window " + std::to_string(target) + " px wide; the window is "
             + RectText(w.rect) + ", the slot differs from the face by " + std::to_string(slotDiff));
    if (w.rect.topLeft() != board.window.rect.topLeft() || w.rect.height() != board.window.rect.height())
        Fail("expected the game window to keep its place and height while it widens; it is " + RectText(w.rect));
    if (*watched.widths.rbegin() > target)
        Fail("the window grew past " + std::to_string(target) + " px to " + std::to_string(*watched.widths.rbegin()));
    if (found == 1) {
        // Growing happens in steps, not at once.
        const int from = board.window.rect.width();
        if (std::none_of(watched.widths.begin(), watched.widths.end(), [&](int x) { return x > from && x < target; }))
            Fail("expected the window to widen step by step from " + std::to_string(from) + " to "
                 + std::to_string(target) + "; no width in between was seen");
    }
}

int BlackBoxTest::PlayToTheEnd(Board& board, const PlayChecks& checks)
{
    Memory memory;
    memory.cells.resize(board.cells.size());
    Watched watched;
    int found = 0;
    int attempts = 0;
    while (found < board.pairs) {
        if (attempts > 4 * board.pairs)
            Fail("no end after " + std::to_string(attempts) + " attempts");
        int pa = 0, pb = 0;
        const auto [a, b] = TurnTwo(board, memory, pa, pb);
        // In the first attempt, a third card clicked while two are open
        // must change nothing, neither before the judgement nor with it.
        int third = -1;
        if (checks.thirdClick && attempts == 0) {
            third = memory.FirstUnknown(a, b);
            screen_->Click(board.cells[third].center());
        }
        const bool lastPair = pa == pb && found + 1 == board.pairs;
        AwaitJudgement(board, a, pa, b, pb, third, lastPair, checks, watched);
        ++attempts;
        if (pa != pb)
            continue;
        memory.cells[a].state = memory.cells[b].state = Memory::Gone;
        ++found;
        ExpectInTray(board, found, pa, checks, watched);
    }
    // The cards stay open one to two seconds; single late judgements may
    // come from a busy machine, the middle one may not.
    std::vector<double>& delays = watched.delays;
    std::sort(delays.begin(), delays.end());
    const double median = delays[delays.size() / 2];
    std::cout << "judgement after the second card: " << delays.front() << " s to " << delays.back() << " s, median "
              << median << " s" << std::endl;
    if (median > 2.5)
        Fail("expected the judgement one to two seconds after the second card; the median delay was "
             + std::to_string(median) + " s");
    return attempts;
}

int BlackBoxTest::StderrLinesWith(const std::string& word)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::istringstream in(game_->Stderr());
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (lower(line).find(lower(word)) != std::string::npos)
            ++n;
    return n;
}
