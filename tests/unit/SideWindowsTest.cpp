// The help, info and high-score windows: the help text and how it lies under
// its headings, labels that fit their windows, opening and closing the side
// windows from both menus, and what a hidden window keeps.
#include "support/EventCounter.h"
#include "support/Program.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <iconv.h>

#include <string>
#include <vector>

namespace {

QString HelpString() { return QString::fromUtf8(HelpText); }

// The help text in the code page the program's texts are written for.
std::string ToWindows1252(const std::string& utf8)
{
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "<no converter>";
    std::string in = utf8, out(utf8.size() * 2, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return "<not representable>";
    out.resize(out.size() - room);
    return out;
}

// The side windows as the program shows and hides them.
class SideWindows : public ProgramTest {};

// Catches a help text with a line lost or added, a carriage return or a
// trailing line feed, umlauts broken by an encoding slip, or a changed
// line 18.
TEST_F(SideWindows, HelpTextHasItsLinesAndCharacters)
{
    ASSERT_TRUE(CreateWindows());
    EXPECT_EQ(Help->lbl_Text.Caption(), std::string(HelpText)) << "the label shows the whole text";

    const QString text = HelpString();
    EXPECT_EQ(text.size(), 1035);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 22);
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(ToWindows1252(HelpText).size(), 1035u);

    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 23);
    for (int empty : {7, 8, 9, 13, 14, 15, 19, 20, 21})
        EXPECT_TRUE(lines[empty - 1].isEmpty()) << "line " << empty;
    EXPECT_EQ(lines[17], QString::fromUtf8("Die Highscoreliste verlassen Sie mit dem Button ''Schließen''"));
    EXPECT_EQ(lines[0], QString::fromUtf8("Ziel des Spiels ist es, alle Bildpaare mit möglichst wenigen Versuchen in "
                                          "kürzester Zeit zu finden."));
    EXPECT_EQ(lines[9], QString::fromUtf8("Mit dem Button ''Starten'' starten Sie das Spiel."));
    EXPECT_EQ(lines[11], QString::fromUtf8("''Schwierigkeitsgrad''. Sie haben die Auswahlmöglichkeiten ''Leicht'' und "
                                           "''Schwer''."));
    EXPECT_EQ(lines[22], QString::fromUtf8("Wählen Sie hierzu den Punkt ''Spiel''."));
    for (const char* word : {"Hierfür", "überein", "Spielfläche", "gewählten", "Möglichkeit"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
}

// Catches a help text that runs out of the window or under the button, and
// headings that cover text: the substitute face is wider and taller than
// the one the layout was made for, so this is measured, not assumed.
TEST_F(SideWindows, HelpTextFitsTheWindowAndItsHeadingsSitInTheGaps)
{
    ASSERT_TRUE(CreateWindows());
    const platform::Label& text = Help->lbl_Text;
    const QFontMetrics fm(text.Widget()->font());
    const int pitch = text.LinePitch();
    const QStringList lines = HelpString().split(QLatin1Char('\n'));
    const int lineHeight = fm.height();
    auto lineTop = [&](int k) { return text.Top() + (k - 1) * pitch; };
    auto lineBottom = [&](int k) { return lineTop(k) + lineHeight; };

    EXPECT_EQ(text.Left(), 8);
    EXPECT_EQ(text.Top(), 72);
    EXPECT_GE(pitch, lineHeight - 2) << "lines must not run into each other";
    EXPECT_EQ(text.Height(), lineBottom(23) - text.Top());

    // Nothing is cut off at the right edge.
    const int clientWidth = Help->ClientWidth();
    EXPECT_EQ(clientWidth, 649);
    for (int k = 1; k <= 23; ++k)
        EXPECT_LE(text.Left() + fm.horizontalAdvance(lines[k - 1]), clientWidth)
            << "line " << k << " is " << fm.horizontalAdvance(lines[k - 1]) << " px wide";
    EXPECT_LE(text.Left() + text.Width(), clientWidth);

    // The text ends above the button.
    EXPECT_EQ(Help->BtBtn_End.Top(), 504);
    EXPECT_LE(lineBottom(23), Help->BtBtn_End.Top());

    // "Zum Spiel" just above line 1; the others in the gaps before lines
    // 10, 16 and 22, clear of the text lines around them.
    struct {
        const platform::Label& heading;
        const char* caption;
        int nextLine;
    } headings[] = {
        {Help->Label1, "Zum Spiel", 1},
        {Help->Label2, "Starten des Spiels", 10},
        {Help->Label3, "Spielende", 16},
        {Help->Label4, "Beenden oder weiter spielen", 22},
    };
    for (const auto& h : headings) {
        SCOPED_TRACE(h.caption);
        EXPECT_EQ(h.heading.Caption(), h.caption);
        const int top = h.heading.Top();
        const int bottom = top + h.heading.Height();
        EXPECT_LE(bottom, lineTop(h.nextLine));
        if (h.nextLine == 1)
            EXPECT_GT(bottom, lineTop(1) - pitch) << "right above the first line";
        else
            EXPECT_GE(top, lineBottom(h.nextLine - 4)) << "below the text before the gap";
        EXPECT_LE(h.heading.Left() + h.heading.Width(), clientWidth);
    }
    EXPECT_LE(Help->lbl_Hilfe.Top() + Help->lbl_Hilfe.Height(), Help->Label1.Top());
}

// A label lies inside its window's client area and ends before the one on
// its right begins.
void ExpectInside(const platform::Form& form, const platform::Label& label, const std::string& what)
{
    EXPECT_GE(label.Left(), 0) << what;
    EXPECT_GE(label.Top(), 0) << what;
    EXPECT_LE(label.Left() + label.Width(), form.ClientWidth()) << what << " \"" << label.Caption() << "\"";
    EXPECT_LE(label.Top() + label.Height(), form.ClientHeight()) << what;
}

void ExpectLeftOf(const platform::Label& label, int nextColumn, const std::string& what)
{
    EXPECT_LT(label.Left() + label.Width(), nextColumn) << what << " \"" << label.Caption() << "\"";
}

// Catches high-score texts that the substitute face makes too wide for
// their column or the window: the widest texts a row can hold are put in.
TEST_F(SideWindows, HighscoreLabelsFitTheirColumns)
{
    ASSERT_TRUE(CreateWindows());
    for (int i = 0; i < 10; ++i) {
        hsPoints[i] = 4500 - i;
        hsGame[i] = 9990 + i;
        hsLevel[i] = i % 2 ? 1 : 2;
    }
    gamesPlayed = 9999;
    score = 0;
    Game->lbl_Punkte.SetCaption("0");
    Game->UpdateHighscore();
    ASSERT_EQ(Highscore->PointsLabel(1).Caption(), "4500");
    ASSERT_EQ(Highscore->LevelLabel(2).Caption(), "Schwer");

    const platform::Form& f = *Highscore;
    EXPECT_EQ(f.ClientWidth(), 329);
    EXPECT_EQ(f.ClientHeight(), 401);
    ExpectLeftOf(Highscore->Label11, 104, "Rang");
    ExpectLeftOf(Highscore->lbl_Name, 168, "Spiel");
    ExpectLeftOf(Highscore->lbl_Points, 248, "Punkte");
    ExpectInside(f, Highscore->Label22, "Level");
    ExpectInside(f, Highscore->lbl_Highscore, "Highscore");
    const platform::Label* ranks[] = {&Highscore->Label10, &Highscore->Label8, &Highscore->Label7, &Highscore->Label6,
                                      &Highscore->Label5,  &Highscore->Label4, &Highscore->Label3, &Highscore->Label2,
                                      &Highscore->Label1,  &Highscore->Label9};
    for (int k = 1; k <= 10; ++k) {
        const std::string row = "row " + std::to_string(k);
        EXPECT_EQ(ranks[k - 1]->Caption(), std::to_string(k));
        ExpectLeftOf(*ranks[k - 1], 112, row + " rank");
        ExpectLeftOf(Highscore->GameLabel(k), 176, row + " game");
        ExpectLeftOf(Highscore->PointsLabel(k), 248, row + " points");
        ExpectInside(f, Highscore->LevelLabel(k), row + " level");
        EXPECT_EQ(Highscore->GameLabel(k).Top(), 72 + 24 * k);
        EXPECT_LE(Highscore->GameLabel(k).Height(), 24) << row << " runs into the next row";
    }
    EXPECT_LE(Highscore->LevelLabel(10).Top() + Highscore->LevelLabel(10).Height(), Highscore->BtBtn_End.Top());
}

// Catches info texts cut off by the window or running into each other.
TEST_F(SideWindows, InfoLabelsFitTheWindow)
{
    ASSERT_TRUE(CreateWindows());
    const platform::Form& f = *Info;
    EXPECT_EQ(f.ClientWidth(), 309);
    EXPECT_EQ(f.ClientHeight(), 217);
    EXPECT_EQ(Info->lbl_Version.Caption(), "Version 1.3.3");
    EXPECT_EQ(Info->lbl_Prog.Caption(), "Programmentwicklung:");
    ExpectLeftOf(Info->lbl_Version, Info->Label3.Left(), "version");
    const platform::Label* column[] = {&Info->lbl_Version, &Info->lbl_Prog,     &Info->Label2,
                                       &Info->Label1,      &Info->lbl_Credit1, &Info->lbl_Credit2};
    for (const platform::Label* l : column) {
        EXPECT_FALSE(l->Caption().empty());
        ExpectInside(f, *l, "info");
    }
    ExpectInside(f, Info->Label3, "rights");
    // The three credit lines are 12 pixels apart: their letters must not
    // touch, whatever the boxes do.
    const platform::Label* stacked[] = {&Info->Label2, &Info->Label1, &Info->lbl_Credit1, &Info->lbl_Credit2};
    for (int i = 0; i + 1 < 4; ++i) {
        const QFontMetrics fm(stacked[i]->Widget()->font());
        const QRect upper = fm.tightBoundingRect(QString::fromStdString(stacked[i]->Caption()));
        const QRect lower = fm.tightBoundingRect(QString::fromStdString(stacked[i + 1]->Caption()));
        const int upperInkBottom = stacked[i]->Top() + fm.ascent() + upper.bottom();
        const int lowerInkTop = stacked[i + 1]->Top() + fm.ascent() + lower.top();
        EXPECT_LT(upperInkBottom, lowerInkTop) << stacked[i]->Caption() << " / " << stacked[i + 1]->Caption();
    }
    EXPECT_LE(Info->lbl_Credit2.Top() + Info->lbl_Credit2.Height(), Info->BtBtn_End.Top() + 2);
}


struct Opener {
    const char* name;
    bool fromGame;  // the game window's "?" menu, else the start window's
    bool help;      // "Hilfe", else "Info"
};

void PrintTo(const Opener& o, std::ostream* os) { *os << o.name; }

const Opener openers[] = {
    {"StartWindowHilfe", false, true},
    {"StartWindowInfo", false, false},
    {"GameWindowHilfe", true, true},
    {"GameWindowInfo", true, false},
};

class SideWindowTest : public ProgramTest, public ::testing::WithParamInterface<Opener> {};

// Catches a menu item wired to the wrong window, a "Schließen" that does
// not hide, a window rebuilt or moved when it opens again, and an open
// window disturbed by opening it once more.
TEST_P(SideWindowTest, OpensFromTheMenuClosesWithItsButtonAndReopensUnchanged)
{
    const Opener& o = GetParam();
    if (o.fromGame) {
        StartGame(true);
    } else {
        ASSERT_TRUE(CreateWindows());
        app->MainForm()->Show();
    }
    platform::MenuItem& item = o.fromGame ? (o.help ? Game->help : Game->about) : (o.help ? Begin->help : Begin->about);
    platform::Form* window = o.help ? static_cast<platform::Form*>(Help) : static_cast<platform::Form*>(Info);
    platform::Form* other = o.help ? static_cast<platform::Form*>(Info) : static_cast<platform::Form*>(Help);
    platform::PictureButton& close = o.help ? Help->BtBtn_End : Info->BtBtn_End;
    const int left = o.help ? 345 : 417;
    const int top = o.help ? 92 : 256;
    QWidget* native = window->Window();

    ASSERT_FALSE(window->Visible());
    item.Click();
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(other->Visible());
    EXPECT_EQ(window->Left(), left);
    EXPECT_EQ(window->Top(), top);
    EXPECT_EQ(native->pos(), QPoint(left, top));

    {
        // The window system's show, hide and move events of the window.
        EventCounter counter(native, {QEvent::Show, QEvent::Hide, QEvent::Move});
        item.Click();
        EXPECT_TRUE(window->Visible());
        EXPECT_EQ(counter.events, 0) << "opening an open window changes nothing";
    }

    close.Click();
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(Begin->Visible() != o.fromGame) << "the window that opened it stays as it was";

    item.Click();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Window(), native) << "the same window";
    EXPECT_EQ(native->pos(), QPoint(left, top));
    if (o.help) {
        EXPECT_EQ(Help->lbl_Text.Caption(), std::string(HelpText));
    }
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(SideWindows, SideWindowTest, ::testing::ValuesIn(openers),
                         [](const ::testing::TestParamInfo<Opener>& info) { return info.param.name; });

// What the screen shows of a window: the window system's own copy, not a
// fresh rendering of the widgets. Null while the window has no picture.
QImage OnScreen(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void LetTheWindowSystemDraw(QWidget* window)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle()));
    QCoreApplication::processEvents();
}

struct HidingWindow {
    const char* name;
    platform::Form* (*form)();
    void (*open)();   // as the player opens it (the start window: at start-up)
    void (*close)();  // as the player closes it (the start window: the start button)
};

void PrintTo(const HidingWindow& w, std::ostream* os) { *os << w.name; }

const HidingWindow hidingWindows[] = {
    {"StartWindow", [] { return static_cast<platform::Form*>(Begin); }, [] { Begin->Show(); },
     [] { Begin->BtBtn_Game.Click(); }},
    {"Help", [] { return static_cast<platform::Form*>(Help); }, [] { Begin->help.Click(); },
     [] { Help->BtBtn_End.Click(); }},
    {"Info", [] { return static_cast<platform::Form*>(Info); }, [] { Begin->about.Click(); },
     [] { Info->BtBtn_End.Click(); }},
    {"Highscore", [] { return static_cast<platform::Form*>(Highscore); }, [] { Game->high.Click(); },
     [] { Highscore->BtBtn_End.Click(); }},
};

class HiddenWindowTest : public ProgramTest, public ::testing::WithParamInterface<HidingWindow> {};

// Catches a hidden window that keeps the image it is drawn into (memory the
// rest of the run), and one that comes back blank, half drawn, elsewhere or
// as another native window when it shows again.
TEST_P(HiddenWindowTest, GivesItsPictureBackWhileHiddenAndShowsAsBeforeWhenOpenedAgain)
{
    const HidingWindow& w = GetParam();
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    platform::Form* form = w.form();
    QWidget* native = form->Window();
    w.open();
    ASSERT_TRUE(form->Visible());
    LetTheWindowSystemDraw(native);
    const QImage before = OnScreen(native);
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.size(), native->size());
    const WId id = native->winId();
    const QPoint place = native->pos();

    w.close();
    ASSERT_FALSE(form->Visible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(OnScreen(native).isNull()) << "the hidden window still holds its picture";

    w.open();
    ASSERT_TRUE(form->Visible());
    LetTheWindowSystemDraw(native);
    EXPECT_EQ(native->winId(), id) << "the same native window";
    EXPECT_EQ(native->pos(), place);
    EXPECT_EQ(native->windowTitle(), QString::fromStdString(form->Caption()));
    const QImage after = OnScreen(native);
    EXPECT_EQ(after, before) << "the window looks as it did";
    EXPECT_EQ(after, native->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the screen shows what the widgets draw";
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, HiddenWindowTest, ::testing::ValuesIn(hidingWindows),
                         [](const ::testing::TestParamInfo<HidingWindow>& info) { return info.param.name; });

// Catches a side window that the start button closes or a game that the
// open help window holds up.
TEST_F(SideWindows, HelpOpenedBeforeTheGameStaysOpenBesideIt)
{
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    Begin->help.Click();
    Begin->BtBtn_Game.Click();
    EXPECT_TRUE(Help->Visible());
    EXPECT_TRUE(Game->Visible());
    EXPECT_FALSE(Begin->Visible());
    Attempt(1, 2);
    EXPECT_EQ(pairsFound, 1);
    EXPECT_TRUE(Help->Visible());
}

}  // namespace
