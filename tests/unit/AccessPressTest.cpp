// A screen reader's press (the accessibility bus's press action) obeys what
// a click obeys: nothing happens on a window that is not shown, and nothing
// beneath the modal error box.
#include "support/Program.h"

#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Presses the widget as a screen reader does, over its accessible interface.
void pressOverTheBus(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

QMessageBox* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

class AccessPress : public ProgramTest {};

}  // namespace

// The press acts where a click would: a card of the shown board turns, and
// "Starten" of the shown start window starts the game.
TEST_F(AccessPress, APressActsOnAShownWindowAsAClick)
{
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    pressOverTheBus(Begin->BtBtn_Game.Widget());
    QTest::qWait(200);  // a button pressed over the bus may take its time
    ASSERT_TRUE(Game->Visible()) << "Starten pressed over the bus did not start the game";
    Tick();
    pressOverTheBus(Game->Card(1).Widget());
    EXPECT_TRUE(faceUp[0]) << "a card pressed over the bus did not turn";
    EXPECT_EQ(openCount, 1);
    EXPECT_TRUE(errors.empty());
}

// Catches "Starten" pressed over the bus on the hidden start window: the
// game in progress is not dealt anew.
TEST_F(AccessPress, APressOnAHiddenWindowDoesNothing)
{
    StartGame();
    ASSERT_FALSE(Begin->Visible());
    Tick();
    ClickCard(1);
    ASSERT_EQ(openCount, 1);
    pressOverTheBus(Begin->BtBtn_Game.Widget());
    QTest::qWait(200);  // a button pressed over the bus may take its time
    EXPECT_EQ(openCount, 1) << "the hidden start window's button started a new game";
    EXPECT_TRUE(faceUp[0]);
    EXPECT_FALSE(Begin->Visible());
}

// Catches a card turned beneath the modal error box: while the box of a
// missing face is open, a card pressed over the bus stays face down; once
// the box is confirmed, the press turns it.
TEST_F(AccessPress, APressBeneathTheErrorBoxDoesNothing)
{
    StartGame();
    Tick();
    Break("Data\\Pics\\Produkte\\01.jpg", Damage::Missing);
    platform::SetErrorReporter({});  // the real box
    bool boxSeen = false, turnedBeneath = true;
    // Acts from inside the box's own event loop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* box = openBox();
        if (!box || boxSeen)
            return;
        boxSeen = true;
        pressOverTheBus(Game->Card(3).Widget());
        turnedBeneath = faceUp[2];
        box->button(QMessageBox::Ok)->click();
    });
    watch.start(10);
    QTimer::singleShot(0, [this] { ClickCard(1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxSeen && !openBox(); }, 10000)) << "no error box";
    watch.stop();
    EXPECT_FALSE(turnedBeneath) << "a card turned beneath the error box";
    EXPECT_FALSE(faceUp[0]);
    EXPECT_EQ(openCount, 0);
    pressOverTheBus(Game->Card(3).Widget());
    EXPECT_TRUE(faceUp[2]) << "after the box, the press did not turn the card";
}
