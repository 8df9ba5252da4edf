// Play without a mouse and without sight: the board's keys, its focus frame,
// and what a screen reader is offered for every window, read through Qt's
// accessibility interfaces as the AT-SPI bridge reads them.
#include "support/Program.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What each face shows, as a player would name it.
const char* const faceNames[18] = {"Tasse",   "Glühbirne", "Regenschirm", "Fahrrad", "Rakete",
                                   "Gitarre", "Segelboot", "Schlüssel",   "Wecker",  "Kamera",
                                   "Schere",  "Buch",      "Schreibtischlampe", "Gießkanne",
                                   "Brille",  "Bleistift", "Kopfhörer",   "Teekanne"};

QAccessibleInterface* readerOf(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
QAccessibleInterface* readerOf(platform::Control& c) { return readerOf(c.Widget()); }

std::string text(QAccessibleInterface* i, QAccessible::Text t) { return i->text(t).toStdString(); }

// Everything the client area of a form offers a screen reader, in order.
std::vector<QAccessibleInterface*> offered(platform::Form& form)
{
    QAccessibleInterface* client = readerOf(form.Client());
    std::vector<QAccessibleInterface*> list;
    for (int i = 0; i < client->childCount(); ++i)
        list.push_back(client->child(i));
    return list;
}

std::vector<std::string> names(const std::vector<QAccessibleInterface*>& list, QAccessible::Role role)
{
    std::vector<std::string> out;
    for (QAccessibleInterface* i : list)
        if (i->role() == role)
            out.push_back(text(i, QAccessible::Name));
    return out;
}

// The cards lying on the board, in reading order on screen, told apart by
// where they are drawn rather than by the game's own records.
std::vector<int> cardsOnScreen(int count)
{
    std::vector<int> cards;
    for (int n = 1; n <= count; ++n)
        if (Game->Card(n).Visible() && Game->Card(n).Width() == 100)
            cards.push_back(n);
    std::sort(cards.begin(), cards.end(), [](int a, int b) {
        const auto& ca = Game->Card(a);
        const auto& cb = Game->Card(b);
        return ca.Top() != cb.Top() ? ca.Top() < cb.Top() : ca.Left() < cb.Left();
    });
    return cards;
}

// The card drawn on the top-left corner (x, y), 0 when none.
int cardDrawnAt(int x, int y)
{
    for (int n = 1; n <= 36; ++n)
        if (Game->Card(n).Visible() && Game->Card(n).Width() == 100 && Game->Card(n).Left() == x &&
            Game->Card(n).Top() == y)
            return n;
    return 0;
}

int focusedCard()
{
    platform::Picture* p = Game->board.PictureOnPlace();
    for (int n = 1; n <= 36; ++n)
        if (p == &Game->Card(n))
            return n;
    return 0;
}

}  // namespace

class AccessTest : public ProgramTest {
protected:
    // The list lives for the process: leave it empty, as it was found.
    void TearDown() override
    {
        ClearHighscores();
        ProgramTest::TearDown();
    }
    static void ClearHighscores()
    {
        for (int i = 0; i < 10; ++i) {
            hsPoints[i] = 0;
            hsGame[i] = 0;
            hsLevel[i] = 0;
        }
    }
    void Start(bool easy = true)
    {
        StartGame(easy);
        Game->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Game->Window()));
        ASSERT_TRUE(Game->board.Focused()) << "the board does not have the keyboard after a new game";
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(Game->Window()->windowHandle(), key, mods);
    }
};

class ArrowTest : public AccessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ArrowTest, LeftAndRightGoInReadingOrderUpAndDownByRowFromTheTopLeftCard)
{
    Start(GetParam());
    const int g = GetParam() ? 4 : 6;
    const std::vector<int> order = cardsOnScreen(36);
    ASSERT_EQ(order.size(), static_cast<size_t>(g * g));
    EXPECT_EQ(focusedCard(), order.front());
    for (size_t i = 1; i < order.size(); ++i) {
        Key(Qt::Key_Right);
        ASSERT_EQ(focusedCard(), order[i]) << "after " << i << " presses of Right";
    }
    Key(Qt::Key_Right);
    EXPECT_EQ(focusedCard(), order.back()) << "Right past the last card";
    for (size_t i = order.size() - 1; i-- > 0;) {
        Key(Qt::Key_Left);
        ASSERT_EQ(focusedCard(), order[i]);
    }
    // Down the first column and up again, row by row.
    for (int row = 1; row < g; ++row) {
        Key(Qt::Key_Down);
        EXPECT_EQ(focusedCard(), cardDrawnAt(10, 10 + 117 * row));
    }
    Key(Qt::Key_Up);
    EXPECT_EQ(focusedCard(), cardDrawnAt(10, 10 + 117 * (g - 2)));
}

// Catches Up and Down that stop at the next row although its cards have
// left, and Up and Down that take the right-hand card of two equally near
// the frame's column: the nearest row that still holds a card, and in it
// the card nearest the column, the left one of two equally near.
TEST_P(ArrowTest, UpAndDownPassOverEmptiedRowsAndTakeTheLeftOfTwoEquallyNearCards)
{
    Start(GetParam());
    const int g = GetParam() ? 4 : 6;
    auto at = [](int col, int row) { return cardDrawnAt(10 + 117 * col, 10 + 117 * row); };
    auto colOf = [](int n) { return (Game->Card(n).Left() - 10) / 117; };
    auto rowOf = [](int n) { return (Game->Card(n).Top() - 10) / 117; };
    auto partner = [](int n) { return n % 2 ? n + 1 : n - 1; };
    auto take = [&](int n) { Attempt(std::min(n, partner(n)), std::max(n, partner(n))); };
    // The frame onto card n, by the keys alone.
    auto focusOn = [&](int n) {
        for (int i = 0; i < g * g; ++i)
            Key(Qt::Key_Left);
        for (int i = 0; i < g * g && focusedCard() != n; ++i)
            Key(Qt::Key_Right);
        ASSERT_EQ(focusedCard(), n);
    };

    // A card inside the grid whose pair lies neither beside it nor above or
    // below it: once the pair is taken, its place has two equally near
    // neighbours, seen from the places above and below it.
    int col = 0, row = 0, middle = 0;
    for (int r = 1; r < g - 1 && !middle; ++r)
        for (int c = 1; c < g - 1 && !middle; ++c) {
            const int n = at(c, r), p = partner(n);
            if (p != at(c - 1, r) && p != at(c + 1, r) && p != at(c, r - 1) && p != at(c, r + 1)) {
                middle = n;
                col = c;
                row = r;
            }
        }
    ASSERT_NE(middle, 0) << "no card of this deal has its pair away from its neighbours";
    const int left = at(col - 1, row), above = at(col, row - 1), below = at(col, row + 1);
    take(middle);
    ASSERT_TRUE(pairFound[PairOfCard(middle) - 1]);
    focusOn(above);
    Key(Qt::Key_Down);
    EXPECT_EQ(focusedCard(), left) << "Down from the place above an emptied place with a card on either side";
    focusOn(below);
    Key(Qt::Key_Up);
    EXPECT_EQ(focusedCard(), left) << "Up from the place below an emptied place with a card on either side";

    // A whole row emptied: every pair with a card in it taken.
    const int emptied = g / 2;
    for (int c = 0; c < g; ++c)
        if (const int n = at(c, emptied); n != 0)
            take(n);
    for (int c = 0; c < g; ++c)
        ASSERT_EQ(at(c, emptied), 0) << "row " << emptied << " still holds a card";
    // The nearest card in the nearest row that holds one, as the screen shows them.
    auto nearest = [&](int fromCol, int fromRow, int step) {
        for (int r = fromRow + step; r >= 0 && r < g; r += step)
            for (int d = 0; d < g; ++d)
                for (int c : {fromCol - d, fromCol + d})
                    if (c >= 0 && c < g && at(c, r) != 0)
                        return at(c, r);
        return 0;
    };
    auto firstCardInRow = [&](int r, int step) {
        for (; r >= 0 && r < g; r += step)
            for (int c = 0; c < g; ++c)
                if (at(c, r) != 0)
                    return at(c, r);
        return 0;
    };
    const int fromAbove = firstCardInRow(emptied - 1, -1), fromBelow = firstCardInRow(emptied + 1, +1);
    ASSERT_NE(fromAbove, 0);
    ASSERT_NE(fromBelow, 0);
    const int down = nearest(colOf(fromAbove), rowOf(fromAbove), +1);
    const int up = nearest(colOf(fromBelow), rowOf(fromBelow), -1);
    ASSERT_NE(down, 0);
    ASSERT_NE(up, 0);
    focusOn(fromAbove);
    Key(Qt::Key_Down);
    EXPECT_EQ(focusedCard(), down) << "Down over the emptied row " << emptied;
    EXPECT_GT(rowOf(focusedCard() ? focusedCard() : fromAbove), emptied);
    focusOn(fromBelow);
    Key(Qt::Key_Up);
    EXPECT_EQ(focusedCard(), up) << "Up over the emptied row " << emptied;
    EXPECT_LT(rowOf(focusedCard() ? focusedCard() : fromBelow), emptied);
}

INSTANTIATE_TEST_SUITE_P(Levels, ArrowTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Easy" : "Hard"; });

TEST_F(AccessTest, ArrowsPassOverPlacesWhoseCardHasLeftAndTheFrameStaysOnAnEmptyPlace)
{
    Start();
    // The frame on card 1's place, then its pair taken.
    const int x1 = Game->Card(1).Left(), y1 = Game->Card(1).Top();
    for (int i = 0; i < 16 && focusedCard() != 1; ++i)
        Key(Qt::Key_Right);
    ASSERT_EQ(focusedCard(), 1);
    Attempt(1, 2);
    ASSERT_TRUE(pairFound[0]);
    EXPECT_EQ(focusedCard(), 0) << "a card still counts as lying on the emptied place";
    EXPECT_TRUE(Game->board.HasReaderFocus()) << "a screen reader should hear the board on an empty place";
    // The place as part of the board's name, which a screen reader says once.
    EXPECT_EQ(text(readerOf(Game->board), QAccessible::Name),
              "Spielfeld, leerer Platz Zeile " + std::to_string((y1 - 10) / 117 + 1) + ", Spalte " +
                  std::to_string((x1 - 10) / 117 + 1));
    EXPECT_EQ(text(readerOf(Game->board), QAccessible::Description), "");

    // From the top-left corner, Right visits the 14 cards left, in order.
    std::vector<int> order = cardsOnScreen(16);
    ASSERT_EQ(order.size(), 14u);
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_Left);
    EXPECT_EQ(focusedCard(), order.front());
    for (size_t i = 1; i < order.size(); ++i) {
        Key(Qt::Key_Right);
        ASSERT_EQ(focusedCard(), order[i]);
    }
}

TEST_F(AccessTest, SpaceAndReturnTurnTheFocusedCardByItsClickHandlerAndAThirdIsIgnored)
{
    Start();
    const std::vector<int> order = cardsOnScreen(16);
    Tick();
    Key(Qt::Key_Space);
    const int first = order[0];
    EXPECT_TRUE(faceUp[first - 1]);
    EXPECT_FALSE(Game->Card(first).Enabled());
    EXPECT_EQ(sound.plays, 1);
    EXPECT_EQ(openCount, 1);
    Key(Qt::Key_Space);  // on a card already open: nothing
    EXPECT_EQ(sound.plays, 1);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    EXPECT_TRUE(faceUp[order[1] - 1]);
    EXPECT_EQ(sound.plays, 2);
    EXPECT_TRUE(awaitingJudge);
    Key(Qt::Key_Right);
    Key(Qt::Key_Enter);  // a third card while two wait: ignored
    EXPECT_FALSE(faceUp[order[2] - 1]);
    EXPECT_EQ(sound.plays, 2);
    ExpectInvariants();
}

TEST_F(AccessTest, CardsReadAsButtonsNamedByTheirPlaceFaceDownOrFaceUpWithTheFacesName)
{
    Start();
    for (int n = 1; n <= 16; ++n) {
        QAccessibleInterface* card = readerOf(Game->Card(n));
        const std::string place = "Karte Zeile " + std::to_string((Game->Card(n).Top() - 10) / 117 + 1) +
                                  ", Spalte " + std::to_string((Game->Card(n).Left() - 10) / 117 + 1);
        EXPECT_EQ(card->role(), QAccessible::Button) << "card " << n;
        EXPECT_EQ(text(card, QAccessible::Name), place);
        EXPECT_EQ(text(card, QAccessible::Description), "verdeckt");
        EXPECT_FALSE(card->state().disabled);
    }
    // Cards 17 … 36 lie on no board: not offered.
    const auto buttons = names(offered(*Game), QAccessible::Button);
    EXPECT_EQ(buttons.size(), 16u);

    Tick();
    ClickCard(5);
    ClickCard(8);
    EXPECT_EQ(text(readerOf(Game->Card(5)), QAccessible::Description), std::string("aufgedeckt ") + faceNames[2]);
    EXPECT_EQ(text(readerOf(Game->Card(8)), QAccessible::Description), std::string("aufgedeckt ") + faceNames[3]);
    EXPECT_TRUE(readerOf(Game->Card(5))->state().disabled);
    EXPECT_TRUE(readerOf(Game->Card(1))->state().disabled) << "no card can be turned while two wait";
    Advance(2);
    Tick();
    EXPECT_EQ(text(readerOf(Game->Card(5)), QAccessible::Description), "verdeckt");
    EXPECT_FALSE(readerOf(Game->Card(1))->state().disabled);

    // A found pair: the tray picture reads by its name, the pair's cards are
    // no cards any more.
    Attempt(4, 3);
    const auto list = offered(*Game);
    EXPECT_EQ(names(list, QAccessible::Button).size(), 14u);
    EXPECT_EQ(names(list, QAccessible::Graphic), std::vector<std::string>{faceNames[1]});
}

TEST_F(AccessTest, AFaceWhoseFileNamesNothingIsCalledByItsPairNumber)
{
    // Pair 7's face as a plain JPEG without a comment (its pixels drawn
    // into a new picture, which carries no text along).
    const QString file = QString::fromStdString((Scratch() / "Data/Pics/Produkte/07.jpg").string());
    const QImage face(file);
    ASSERT_FALSE(face.isNull());
    QImage plain(face.size(), QImage::Format_RGB32);
    QPainter(&plain).drawImage(0, 0, face);
    ASSERT_TRUE(plain.text().isEmpty());
    ASSERT_TRUE(plain.save(file, "JPEG"));
    Start();
    Tick();
    ClickCard(14);
    ClickCard(1);
    EXPECT_EQ(text(readerOf(Game->Card(14)), QAccessible::Description), "aufgedeckt Bild 7");
    EXPECT_EQ(text(readerOf(Game->Card(1)), QAccessible::Description), "aufgedeckt Tasse");
    Advance(2);
    Tick();
    EXPECT_EQ(names(offered(*Game), QAccessible::Notification), std::vector<std::string>{"Kein Paar, Bild 7, dann Tasse"});
}

TEST_F(AccessTest, TheStatusReadsWithItsCaptionsAndJudgementsAreAnnounced)
{
    Start();
    auto status = [] { return names(offered(*Game), QAccessible::StaticText); };
    EXPECT_EQ(status(), (std::vector<std::string>{"Punktestand 0", "Versuche 0", "Zeit 0 Sekunden"}));
    EXPECT_TRUE(names(offered(*Game), QAccessible::Notification).empty());

    // The faces in the order they were turned, the later card first here.
    ClickCard(3);
    EXPECT_EQ(names(offered(*Game), QAccessible::Notification), std::vector<std::string>{"aufgedeckt Glühbirne"});
    ClickCard(1);
    Advance(2);
    Tick();
    EXPECT_EQ(names(offered(*Game), QAccessible::Notification),
              std::vector<std::string>{"Kein Paar, Glühbirne, dann Tasse"});
    Advance(10);
    Attempt(1, 2);
    EXPECT_EQ(names(offered(*Game), QAccessible::Notification), std::vector<std::string>{"Paar gefunden, Tasse"});
    EXPECT_EQ(status(), (std::vector<std::string>{"Punktestand 50", "Versuche 2", "Zeit 14 Sekunden"}));
}

TEST_F(AccessTest, TabLeavesTheBoardForTheStatusAndComesBack)
{
    Start();
    Key(Qt::Key_Tab);
    EXPECT_FALSE(Game->board.Focused());
    EXPECT_EQ(text(readerOf(QApplication::focusWidget()), QAccessible::Name), "Punktestand 0");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_EQ(text(readerOf(QApplication::focusWidget()), QAccessible::Name), "Zeit 0 Sekunden");
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Game->board.Focused());
    EXPECT_EQ(focusedCard(), cardsOnScreen(16).front());
}

TEST_F(AccessTest, TheFocusFrameShowsOnlyOnceKeysAreUsedAroundTheCardAndNeverOverIt)
{
    Start();
    const QRgb bright = qRgb(255, 214, 0);
    const auto pixel = [](int x, int y) { return Game->Client()->grab().toImage().pixel(x, y); };
    const int n = cardsOnScreen(16)[1];
    const int x = Game->Card(n).Left(), y = Game->Card(n).Top();
    const QImage cardBefore = Game->Client()->grab(QRect(x, y, 100, 100)).toImage();
    EXPECT_NE(pixel(x - 3, y + 50), bright) << "a frame shows before any key";
    Key(Qt::Key_Right);
    EXPECT_EQ(pixel(x - 3, y + 50), bright) << "no frame left of the card";
    EXPECT_EQ(pixel(x + 102, y + 50), bright) << "no frame right of the card";
    EXPECT_EQ(pixel(x + 50, y - 3), bright) << "no frame above the card";
    EXPECT_EQ(pixel(x + 50, y + 102), bright) << "no frame below the card";
    EXPECT_EQ(Game->Client()->grab(QRect(x, y, 100, 100)).toImage(), cardBefore) << "the frame covers the card";
    // The mouse takes over: the frame goes until the next key.
    QTest::mouseClick(Game->Card(cardsOnScreen(16)[5]).Widget(), Qt::LeftButton);
    EXPECT_NE(pixel(x - 3, y + 50), bright);
}

TEST_F(AccessTest, ButtonsReadTheirWordsAndTheSideWindowsReadRowByRowAndAsText)
{
    ASSERT_TRUE(CreateWindows());
    EXPECT_EQ(names(offered(*Begin), QAccessible::Button), (std::vector<std::string>{"Starten", "Beenden"}));
    EXPECT_EQ(names(offered(*Info), QAccessible::Button), std::vector<std::string>{"Schließen"});
    EXPECT_EQ(names(offered(*Help), QAccessible::Button), std::vector<std::string>{"Schließen"});

    // The help as one text, each heading just before its section.
    const auto help = names(offered(*Help), QAccessible::StaticText);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0], "Hilfe");
    EXPECT_EQ(help[1].rfind("Zum Spiel\nZiel des Spiels ist es,", 0), 0u) << help[1];
    EXPECT_NE(help[1].find("verdeckt.\nStarten des Spiels\nMit dem Button ''Starten''"), std::string::npos);
    EXPECT_NE(help[1].find("Schwer''.\nSpielende\nHaben Sie"), std::string::npos);
    EXPECT_NE(help[1].find("''Schließen''\nBeenden oder weiter spielen\nIn der Auswahlleiste"), std::string::npos);

    // A finished game in the high-score list, read row by row; the list as
    // a fresh program starts it, empty.
    ClearHighscores();
    Begin->BtBtn_Game.Click();
    for (int k = 1; k <= 8; ++k)
        Attempt(2 * k - 1, 2 * k);
    ASSERT_TRUE(Highscore->Visible());
    const auto rows = names(offered(*Highscore), QAccessible::StaticText);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], "Highscore");
    EXPECT_EQ(rows[1], "Rang 1, Spiel 1, Punkte " + Game->lbl_Punkte.Caption() + ", Level Leicht");
    for (int k = 2; k <= 10; ++k)
        EXPECT_EQ(rows[static_cast<size_t>(k)], "Rang " + std::to_string(k) + ", frei");
    EXPECT_EQ(names(offered(*Highscore), QAccessible::Button), std::vector<std::string>{"Schließen"});
}

namespace {

// What a screen reader is told, as the accessibility bridge would pass it on:
// the kind of change, the control it concerns and what that control reads
// at that moment.
struct Told {
    QAccessible::Event type;
    QObject* object;
    std::string name;
    std::string description;
    bool disabled;
};
std::vector<Told>* told = nullptr;

void record(QAccessibleEvent* event)
{
    QAccessibleInterface* i = event->accessibleInterface();
    if (!told || !i)
        return;
    told->push_back({event->type(), event->object(), i->text(QAccessible::Name).toStdString(),
                     i->text(QAccessible::Description).toStdString(), i->state().disabled != 0});
}

}  // namespace

// A screen reader listening: every change is recorded as the bridge would
// get it, behind the program's own update handler, so that the menus' focus
// filter runs as it runs for a screen reader. Qt sends nothing while no
// accessibility bridge listens, and its offscreen platform has none: these
// tests run on X with a bridge (reader-bridge.sh), and are skipped elsewhere.
class ToldTest : public AccessTest {
protected:
    void SetUp() override
    {
        // The bridge switches itself on once it has found the accessibility bus.
        const bool listening = QGuiApplication::platformName() == QStringLiteral("offscreen")
                                   ? QAccessible::isActive()
                                   : QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
        if (!listening)
            GTEST_SKIP() << "no accessibility bridge listens on this platform: run through reader-bridge.sh";
        AccessTest::SetUp();
        told = &events;
        formerListener = platform::ListenInPlaceOfScreenReader(record);
    }
    void TearDown() override
    {
        if (!told)
            return;
        platform::ListenInPlaceOfScreenReader(formerListener);
        told = nullptr;
        AccessTest::TearDown();
    }
    std::vector<Told> about(QObject* object, QAccessible::Event type) const
    {
        std::vector<Told> out;
        for (const Told& t : events)
            if (t.object == object && t.type == type)
                out.push_back(t);
        return out;
    }
    std::vector<std::string> notices() const
    {
        std::vector<std::string> out;
        for (const Told& t : events)
            if (t.type == QAccessible::ObjectShow && readerOf(static_cast<QWidget*>(t.object))->role() ==
                                                          QAccessible::Notification)
                out.push_back(t.name);
        return out;
    }
    std::vector<Told> events;
    platform::ScreenReaderListener formerListener = nullptr;
};

TEST_F(ToldTest, AHiddenWindowTellsNothingWhileItsClockRuns)
{
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    ASSERT_FALSE(Game->Visible());
    QCoreApplication::processEvents();
    // What the windows told as they were made is the window system's.
    events.clear();
    for (int s = 0; s < 3; ++s) {
        Advance(1);
        Tick();
    }
    for (const Told& t : events) {
        const auto* w = qobject_cast<QWidget*>(t.object);
        EXPECT_FALSE(w && w->window() == Game->Window())
            << "the hidden game window told " << t.type << " for \"" << t.name << "\"";
    }
}

TEST_F(ToldTest, ATurnACoverAndTheFrameMovingAreToldAsTheyHappenAndNothingElse)
{
    Start();
    Tick();
    QCoreApplication::processEvents();
    events.clear();
    // A tick that changes nothing tells nothing.
    Tick();
    EXPECT_TRUE(events.empty()) << events.size() << " changes told by a tick that changed nothing";

    // The frame moves: the card on the new place is told to have the focus.
    Key(Qt::Key_Right);
    const int second = cardsOnScreen(16)[1];
    ASSERT_EQ(focusedCard(), second);
    const auto focus = about(Game->Card(second).Widget(), QAccessible::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].description, "verdeckt");

    // The turn: the face is announced at once, the card reads face up and
    // is told to be disabled.
    events.clear();
    Key(Qt::Key_Space);
    const int pair = (second + 1) / 2;
    const std::string face = faceNames[pair - 1];
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The bridge hands the description's text on, and a screen reader speaks
    // the change of the card it is on: a notice as well would say it twice.
    EXPECT_TRUE(notices().empty()) << "the face of the focused card is also announced";
#else
    EXPECT_EQ(notices(), std::vector<std::string>{"aufgedeckt " + face});
#endif
    const auto described = about(Game->Card(second).Widget(), QAccessible::DescriptionChanged);
    ASSERT_EQ(described.size(), 1u);
    EXPECT_EQ(described[0].description, "aufgedeckt " + face);
    ASSERT_EQ(about(Game->Card(second).Widget(), QAccessible::StateChanged).size(), 1u);
    EXPECT_TRUE(about(Game->Card(second).Widget(), QAccessible::StateChanged)[0].disabled);

    // A second card that is not its pair, then the judgement: both cards are
    // told to lie face down and to be usable again; the miss names the faces
    // in the order they were turned.
    int other = 0;
    for (int n : cardsOnScreen(16))
        if (n != second && (n + 1) / 2 != pair && other == 0)
            other = n;
    const std::string otherFace = faceNames[(other + 1) / 2 - 1];
    events.clear();
    ClickCard(other);
    // While the two wait for their judgement, every other card is told once
    // that it can't be used now, though it still takes input.
    for (int n : cardsOnScreen(16)) {
        if (n != second && n != other) {
            EXPECT_EQ(about(Game->Card(n).Widget(), QAccessible::StateChanged).size(), 1u)
                << "card " << n << " while two wait";
        }
    }
    Advance(2);
    events.clear();
    Tick();
    EXPECT_EQ(notices(), std::vector<std::string>{"Kein Paar, " + face + ", dann " + otherFace});
    for (int n : {second, other}) {
        const auto covered = about(Game->Card(n).Widget(), QAccessible::DescriptionChanged);
        ASSERT_EQ(covered.size(), 1u) << "card " << n;
        EXPECT_EQ(covered[0].description, "verdeckt");
        const auto usable = about(Game->Card(n).Widget(), QAccessible::StateChanged);
        ASSERT_EQ(usable.size(), 1u) << "card " << n;
        EXPECT_FALSE(usable[0].disabled);
    }
    // Every other card could not be used while two waited and is usable
    // again: one change each, and no card is told anything twice.
    for (int n : cardsOnScreen(16)) {
        EXPECT_EQ(about(Game->Card(n).Widget(), QAccessible::StateChanged).size(), 1u) << "card " << n;
        EXPECT_LE(about(Game->Card(n).Widget(), QAccessible::DescriptionChanged).size(), 1u) << "card " << n;
    }
}

// Catches a menu's focus filter that keeps the focus from a screen reader
// after the menu has closed: while a menu is open, the focus of a control
// behind it is not told (the player is on the menu item); once it has
// closed, the frame moving on the board is told again, menu after menu.
TEST_F(ToldTest, FocusBehindAnOpenMenuIsNotToldAndIsToldAgainOnceTheMenuHasClosed)
{
    Start();
    for (int menu = 1; menu <= 2; ++menu) {
        SCOPED_TRACE("menu " + std::to_string(menu));
        Key(Qt::Key_F10);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
            << "F10 opened no menu";
        // What Qt does when the arrows go from one menu to the next: the
        // focus handed back to the control behind the menus.
        events.clear();
        const int behind = focusedCard();
        ASSERT_NE(behind, 0);
        QAccessibleEvent handedBack(Game->Card(behind).Widget(), QAccessible::Focus);
        QAccessible::updateAccessibility(&handedBack);
        EXPECT_TRUE(about(Game->Card(behind).Widget(), QAccessible::Focus).empty())
            << "the focus behind an open menu was told";

        QApplication::activePopupWidget()->close();
        Game->MenuBar()->setActiveAction(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
        Game->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Game->Window()));
        Game->board.Widget()->setFocus();
        events.clear();
        Key(menu == 1 ? Qt::Key_Right : Qt::Key_Left);
        const int now = focusedCard();
        ASSERT_NE(now, behind) << "the arrow did not move the frame";
        EXPECT_EQ(about(Game->Card(now).Widget(), QAccessible::Focus).size(), 1u)
            << "the frame's move after the menu closed was not told";
    }
}

