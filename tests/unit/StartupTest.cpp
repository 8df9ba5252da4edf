// Start-up: the five windows, their order, which one shows, and what a
// missing background does to it.
#include "support/Program.h"

#include "app/Startup.h"

#include <QWidget>

TEST_F(ProgramTest, CreatesFiveHiddenWindowsAndShowsOnlyTheStartWindow)
{
    ASSERT_TRUE(CreateWindows());
    ASSERT_NE(Begin, nullptr);
    ASSERT_NE(Game, nullptr);
    ASSERT_NE(Info, nullptr);
    ASSERT_NE(Highscore, nullptr);
    ASSERT_NE(Help, nullptr);
    EXPECT_EQ(app->MainForm(), Begin);
    for (platform::Form* f : std::initializer_list<platform::Form*>{Begin, Game, Info, Highscore, Help})
        EXPECT_FALSE(f->Visible()) << f->Caption();

    app->MainForm()->Show();
    EXPECT_TRUE(Begin->Visible());
    for (platform::Form* f : std::initializer_list<platform::Form*>{Game, Info, Highscore, Help})
        EXPECT_FALSE(f->Visible()) << f->Caption();

    EXPECT_EQ(Begin->Caption(), "Korvan-Memo");
    EXPECT_EQ(Game->Caption(), "Korvan-Memo");
    EXPECT_EQ(Info->Caption(), "Korvan-Memo Info");
    EXPECT_EQ(Highscore->Caption(), "Korvan-Memo Highscore");
    EXPECT_EQ(Help->Caption(), "Korvan-Memo Hilfe");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ProgramTest, WindowsArePlacedWhereTheirConstructorsPutThem)
{
    ASSERT_TRUE(CreateWindows());
    struct {
        platform::Form* form;
        int left, top;
    } places[] = {{Begin, 200, 200}, {Game, 244, 0}, {Info, 417, 256}, {Highscore, 150, 70}, {Help, 345, 92}};
    for (auto& p : places) {
        EXPECT_EQ(p.form->Left(), p.left) << p.form->Caption();
        EXPECT_EQ(p.form->Top(), p.top) << p.form->Caption();
    }
    EXPECT_EQ(Begin->ClientWidth(), 388);
    EXPECT_EQ(Begin->ClientHeight(), 243);
}

TEST_F(ProgramTest, MissingStartBackgroundStopsStartUpBeforeAnyOtherWindow)
{
    Break("Data\\Pics\\Back\\backL.jpg", Damage::Missing);
    EXPECT_FALSE(CreateWindows());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file \"" + (Scratch() / "Data/Pics/Back/backL.jpg").string() +
                             "\". No such file or directory");
    EXPECT_EQ(Begin, nullptr);
    EXPECT_EQ(Game, nullptr);
    EXPECT_EQ(Help, nullptr);
}
