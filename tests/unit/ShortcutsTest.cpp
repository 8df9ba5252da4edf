// The desktop's usual keys on the menu items: shown beside their captions,
// and doing what their items do.
#include "support/Program.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// The menu items of a window, as caption and the key shown beside it.
std::vector<std::pair<std::string, std::string>> Items(platform::Form& form)
{
    std::vector<std::pair<std::string, std::string>> items;
    for (QAction* title : form.MenuBar()->actions())
        if (title->menu())
            for (QAction* item : title->menu()->actions())
                items.emplace_back(item->text().toStdString(),
                                   item->shortcut().toString(QKeySequence::PortableText).toStdString());
    return items;
}

void Press(platform::Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* window = form.Window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, key, modifiers);
}

}  // namespace

// The menus' keyboard shortcuts, pressed in the program's windows.
class Shortcuts : public ProgramTest {};

// Catches: a key missing beside its item, a key on the wrong item, and a
// caption changed along with it (the captions are the program's own).
TEST_F(Shortcuts, MenuItemsShowTheirKeysBesideUnchangedCaptions)
{
    ASSERT_TRUE(CreateWindows());
    using Items_ = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Items(*Game), (Items_{{"Neues Spiel", "Ctrl+N"},
                                    {"Highscore", ""},
                                    {"Beenden", "Ctrl+Q"},
                                    {"Leicht", ""},
                                    {"Schwer", ""},
                                    {"Hilfe", "F1"},
                                    {"Info", ""}}));
    EXPECT_EQ(Items(*Begin), (Items_{{"Beenden", ""}, {"Leicht", ""}, {"Schwer", ""}, {"Hilfe", "F1"}, {"Info", ""}}));
}

// Catches: keys that are only shown and do nothing, and keys that reach a
// window they do not belong to.
TEST_F(Shortcuts, KeysDoWhatTheirMenuItemsDo)
{
    StartGame(true);
    // F1 in the game window opens the help window.
    ASSERT_FALSE(Help->Visible());
    Press(*Game, Qt::Key_F1);
    EXPECT_TRUE(Help->Visible());
    Help->Hide();

    // Ctrl+N deals anew: a card turned before is face down again.
    ClickCard(1);
    ASSERT_EQ(openCount, 1);
    Press(*Game, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(openCount, 0) << "Ctrl+N did not start a new game";

    // Ctrl+Q is the game menu's "Beenden": every window closes.
    Help->Show();
    Press(*Game, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Game->Visible());
    EXPECT_FALSE(Help->Visible());
}

// Catches: F1 that does not reach the start window's help item.
TEST_F(Shortcuts, F1InTheStartWindowOpensTheHelp)
{
    ASSERT_TRUE(CreateWindows());
    Begin->Show();
    Press(*Begin, Qt::Key_F1);
    EXPECT_TRUE(Help->Visible());
}
