// Start-up: the five windows, their order, which one shows, and what a
// missing background does to it.
#include "support/Program.h"

#include "app/Startup.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <vector>

// The program's start, its windows made in their order.
class Startup : public ProgramTest {};

TEST_F(Startup, CreatesFiveHiddenWindowsAndShowsOnlyTheStartWindow)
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

TEST_F(Startup, WindowsArePlacedWhereTheirConstructorsPutThem)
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

// The whole program through its entry point's start-up: the event loop
// really runs with only the start window shown, "Beenden" ends it, the
// windows are destroyed on the way out, and the result is 0.
TEST_F(Startup, RunProgramShowsOnlyTheStartWindowAndReturnsZeroAfterBeenden)
{
    bool looked = false;
    std::vector<bool> shown;
    QObject scope;  // the timers below die with the test
    QTimer::singleShot(0, &scope, [&] {
        looked = true;
        for (platform::Form* f : std::initializer_list<platform::Form*>{Begin, Game, Info, Highscore, Help})
            shown.push_back(f->Visible());
        QTest::mouseClick(Begin->BtBtn_End.Widget(), Qt::LeftButton);
    });
    // Should "Beenden" not end the loop, this ends it and the checks fail.
    bool timedOut = false;
    QTimer::singleShot(10000, &scope, [&] {
        timedOut = true;
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Begin, nullptr);
    EXPECT_EQ(Game, nullptr);
    EXPECT_EQ(Help, nullptr);
    EXPECT_TRUE(errors.empty());
}

// A start-up failure is reported once and the entry point still returns 0,
// without entering the event loop.
TEST_F(Startup, RunProgramReturnsZeroAfterAStartUpFailure)
{
    Break("Data\\Pics\\Back\\backL.jpg", Damage::Garbage);
    bool looped = false;
    QTimer loopProbe;  // fires only inside an event loop; gone with the test
    loopProbe.setSingleShot(true);
    QObject::connect(&loopProbe, &QTimer::timeout, [&] {
        looped = true;
        QCoreApplication::exit(0);
    });
    loopProbe.start(0);
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "JPEG error #53");
    EXPECT_EQ(Begin, nullptr);
    EXPECT_FALSE(looped) << "the event loop ran after a failed start-up";
}
