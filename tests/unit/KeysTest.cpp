// The keys people press: Space, Return and Enter press a focused picture
// button; Escape puts a side window away as its "Schließen" does and does
// nothing in the start and game windows.
#include "support/Program.h"

#include "platform/ui/Form.h"
#include "platform/ui/PictureButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

enum class Shown { Start, Game, Help, Info, Highscore };

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Key pressKeys[] = {
    {"Space", Qt::Key_Space, Qt::NoModifier},
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
};

// A picture button and the window it lies in.
enum class Button { Starten, Beenden, HelpSchliessen, InfoSchliessen, HighscoreSchliessen };

struct ButtonCase {
    const char* name;
    Button button;
    Shown window;
};

const ButtonCase buttons[] = {
    {"Starten", Button::Starten, Shown::Start},
    {"Beenden", Button::Beenden, Shown::Start},
    {"HilfeSchliessen", Button::HelpSchliessen, Shown::Help},
    {"InfoSchliessen", Button::InfoSchliessen, Shown::Info},
    {"HighscoreSchliessen", Button::HighscoreSchliessen, Shown::Highscore},
};

struct KeyOnButton {
    ButtonCase button;
    Key key;
};

void PrintTo(const KeyOnButton& c, std::ostream* os) { *os << c.key.name << " on " << c.button.name; }

std::vector<KeyOnButton> EveryKeyOnEveryButton()
{
    std::vector<KeyOnButton> all;
    for (const auto& b : buttons)
        for (const auto& k : pressKeys)
            all.push_back({b, k});
    return all;
}

platform::Form* FormOf(Shown w)
{
    switch (w) {
    case Shown::Start: return Begin;
    case Shown::Game: return Game;
    case Shown::Help: return Help;
    case Shown::Info: return Info;
    case Shown::Highscore: return Highscore;
    }
    return nullptr;
}

platform::PictureButton& ButtonOf(Button b)
{
    switch (b) {
    case Button::Starten: return Begin->BtBtn_Game;
    case Button::Beenden: return Begin->BtBtn_End;
    case Button::HelpSchliessen: return Help->BtBtn_End;
    case Button::InfoSchliessen: return Info->BtBtn_End;
    case Button::HighscoreSchliessen: break;
    }
    return Highscore->BtBtn_End;
}

// The window as the one the player types into.
void Activate(platform::Form* window)
{
    window->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Window()));
}

}  // namespace

class KeysTest : public ProgramTest {
protected:
    // Brings up the window as a player does: the start window after
    // start-up, the others over a running easy game from its menus.
    void Open(Shown w)
    {
        if (w == Shown::Start) {
            ASSERT_TRUE(CreateWindows());
            app->MainForm()->Show();
            return;
        }
        StartGame(true);
        if (w == Shown::Help)
            Game->help.Click();
        if (w == Shown::Info)
            Game->about.Click();
        if (w == Shown::Highscore)
            Game->high.Click();
    }

    // What pressing the button must have done.
    bool Pressed(Button b)
    {
        switch (b) {
        case Button::Starten: return Game->Visible() && !Begin->Visible() && Game->Card(1).Visible();
        case Button::Beenden: return app->Terminated() && !Begin->Visible();
        case Button::HelpSchliessen: return !Help->Visible() && Game->Visible() && !app->Terminated();
        case Button::InfoSchliessen: return !Info->Visible() && Game->Visible() && !app->Terminated();
        case Button::HighscoreSchliessen: break;
        }
        return !Highscore->Visible() && Game->Visible() && !app->Terminated();
    }
};

class PressKeyTest : public KeysTest, public ::testing::WithParamInterface<KeyOnButton> {};

// Catches a focused button that only Space presses, or a key that presses
// it twice or reaches another button's handler.
TEST_P(PressKeyTest, FocusedButtonIsPressed)
{
    const ButtonCase& c = GetParam().button;
    const Key& k = GetParam().key;
    Open(c.window);
    platform::Form* window = FormOf(c.window);
    ASSERT_TRUE(window->Visible());
    ASSERT_FALSE(Pressed(c.button)) << "pressed before any key";
    auto* button = static_cast<QAbstractButton*>(ButtonOf(c.button).Widget());
    Activate(window);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());

    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::keyClick(button, k.key, k.modifiers);
    EXPECT_TRUE(Pressed(c.button)) << k.name << " on " << c.name;
    EXPECT_EQ(clicks, 1) << k.name << " on " << c.name;
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, PressKeyTest, ::testing::ValuesIn(EveryKeyOnEveryButton()),
                         [](const ::testing::TestParamInfo<KeyOnButton>& info) {
                             return std::string(info.param.button.name) + "_" + info.param.key.name;
                         });

// Catches Return with a modifier pressing a button, and Return pressing a
// button other than the focused one.
TEST_F(KeysTest, ReturnPressesOnlyTheFocusedButtonAndOnlyUnmodified)
{
    Open(Shown::Start);
    Activate(Begin);
    QWidget* end = Begin->BtBtn_End.Widget();
    end->setFocus(Qt::TabFocusReason);
    for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier})
        QTest::keyClick(end, Qt::Key_Return, m);
    EXPECT_FALSE(app->Terminated());
    EXPECT_FALSE(Game->Visible());

    // The end button has the focus: Return presses it, never "Starten".
    QTest::keyClick(end, Qt::Key_Return);
    EXPECT_TRUE(app->Terminated());
    EXPECT_FALSE(Game->Visible());
}

struct EscapeCase {
    const char* name;
    Shown window;
    bool focusOnButton;  // else the window itself has the focus
    bool hides;          // else nothing changes
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

const EscapeCase escapeCases[] = {
    {"HelpFocusOnButton", Shown::Help, true, true},
    {"HelpFocusOnWindow", Shown::Help, false, true},
    {"InfoFocusOnButton", Shown::Info, true, true},
    {"InfoFocusOnWindow", Shown::Info, false, true},
    {"HighscoreFocusOnButton", Shown::Highscore, true, true},
    {"HighscoreFocusOnWindow", Shown::Highscore, false, true},
    {"StartWindow", Shown::Start, true, false},
    {"GameWindow", Shown::Game, false, false},
};

class EscapeTest : public KeysTest, public ::testing::WithParamInterface<EscapeCase> {};

// Catches an Escape that does nothing in a side window, that ends the
// program or hides the start or game window, or that hides a side window
// other than the one it was pressed in.
TEST_P(EscapeTest, HidesOnlyTheSideWindowItIsPressedIn)
{
    const EscapeCase& c = GetParam();
    Open(c.window);
    platform::Form* window = FormOf(c.window);
    ASSERT_TRUE(window->Visible());
    // Another side window open beside it stays open.
    platform::Form* beside = window == Help ? static_cast<platform::Form*>(Info) : static_cast<platform::Form*>(Help);
    beside->Show();
    const bool gameShown = Game->Visible();
    const bool startShown = Begin->Visible();

    Activate(window);
    QWidget* target = window->Window();
    if (c.focusOnButton && window->Window()->focusWidget())
        target = window->Window()->focusWidget();
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Escape);

    EXPECT_EQ(window->Visible(), !c.hides);
    EXPECT_TRUE(beside->Visible()) << "the other side window";
    EXPECT_EQ(Game->Visible(), gameShown);
    EXPECT_EQ(Begin->Visible(), startShown);
    EXPECT_FALSE(app->Terminated());
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, EscapeTest, ::testing::ValuesIn(escapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });
