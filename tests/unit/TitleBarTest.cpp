// The title bar the program draws itself where Qt would draw its frame on
// Wayland, forced on here: no buttons on the windows' bars, a close button on
// the error box's, where it lies above the menu line and client area, its
// caption, and the close button's looks under a press and name for a screen
// reader.
#include "support/EventCounter.h"
#include "support/Program.h"

#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/desktop/TitleBar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

void Choose(platform::MenuItem& item) { item.Action()->trigger(); }

// The program's bar on `window`, if any. The bar has no meta-object of its
// own, so Qt's findChild cannot tell it from other widgets.
platform::TitleBar* BarOf(QWidget* window)
{
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<platform::TitleBar*>(child))
            return bar;
    return nullptr;
}

// Raises a failure in a handler of the running program with the real error
// box in place, and runs `look` on the box once it is open, from inside its
// own event loop. `look` must close the box. False when no box opened.
bool RaiseErrorBox(const std::function<void(QMessageBox*)>& look)
{
    platform::SetErrorReporter({});
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::vector<QMessageBox*> boxes = OpenBoxes();
        if (seen || boxes.empty())
            return;
        seen = true;
        QMessageBox* box = boxes.front();
        look(box);
        // A box that `look` left open is closed, so the test ends.
        QTimer::singleShot(200, box, [box] {
            if (box->isVisible())
                box->done(0);
        });
    });
    poll.start(10);
    platform::RunHandler([] { throw platform::Error("Datei fehlt."); });
    return seen;
}

// Opens the error box and runs `look` on its bar's close button from inside
// the box's event loop; the box is closed afterwards. False when no box
// opened or its bar had no close button.
bool LookAtErrorBoxCloseButton(const std::function<void(QMessageBox*, QAbstractButton*)>& look)
{
    bool looked = false;
    const bool opened = RaiseErrorBox([&](QMessageBox* box) {
        platform::TitleBar* bar = BarOf(box);
        QAbstractButton* button = bar ? bar->CloseButton() : nullptr;
        if (!button)
            return;
        look(box, button);
        looked = true;
        box->done(0);
    });
    return opened && looked;
}

std::vector<platform::Form*> AllWindows() { return {Begin, Game, Info, Highscore, Help}; }

class OwnTitleBar : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        platform::Form::SetTitleBars(platform::TitleBars::Own);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        platform::Form::SetTitleBars(platform::TitleBars::Automatic);
    }

    // Every window of the program shown once, the start window last so that
    // the side windows are open from it.
    void ShowAllWindows()
    {
        StartGame(true);
        Choose(Game->high);
        Choose(Game->help);
        Choose(Game->about);
        Begin->Show();
    }
};

// Catches any button on a window's bar (a minimise with nothing to bring the
// window back, a close, a maximise for a window of fixed size), and a window
// that still asks the window system for a frame of its own beside the bar.
TEST_F(OwnTitleBar, EveryWindowsBarShowsTheCaptionOnlyAndNoFrameOfTheWindowSystem)
{
    ShowAllWindows();
    for (platform::Form* f : AllWindows()) {
        SCOPED_TRACE(f->Caption());
        ASSERT_TRUE(f->Visible());
        platform::TitleBar* bar = f->OwnTitleBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->CloseButton(), nullptr);
        EXPECT_TRUE(bar->findChildren<QWidget*>().isEmpty()) << "the bar holds a control";
        EXPECT_TRUE(f->Window()->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(f->Window()->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(f->Window()->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f->Window()->windowFlags() & Qt::WindowCloseButtonHint);
    }
}

// Catches a bar that still acts on a click where window bars keep their
// buttons: a click at its right end neither hides, minimises nor closes the
// window, and the program goes on.
TEST_F(OwnTitleBar, AClickAtTheBarsRightEndLeavesEveryWindowAsItIs)
{
    ShowAllWindows();
    for (platform::Form* f : AllWindows()) {
        SCOPED_TRACE(f->Caption());
        platform::TitleBar* bar = f->OwnTitleBar();
        ASSERT_NE(bar, nullptr);
        // Each click reaches whatever lies there, as the player's would.
        for (int fromRight : {8, 20, 56}) {
            const QPoint at = bar->mapTo(f->Window(), QPoint(bar->width() - fromRight, bar->height() / 2));
            QWidget* target = f->Window()->childAt(at);
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(f->Window(), at));
        }
        EXPECT_TRUE(f->Visible());
        EXPECT_FALSE(f->Window()->windowState() & Qt::WindowMinimized);
    }
    EXPECT_FALSE(app->Terminated());
    EXPECT_TRUE(errors.empty());
}

// Catches a bar that takes its height from the client area or lies over the
// menu line: the client area keeps its designed size and lies below the
// menu line, which lies below the bar; the window grows by the bar.
TEST_F(OwnTitleBar, LiesAboveTheMenuLineAndTheClientAreaKeepsItsSize)
{
    ShowAllWindows();
    for (platform::Form* f : AllWindows()) {
        SCOPED_TRACE(f->Caption());
        const platform::TitleBar* bar = f->OwnTitleBar();
        ASSERT_NE(bar, nullptr);
        QWidget* client = f->Client();
        EXPECT_EQ(bar->geometry(), QRect(0, 0, f->ClientWidth(), platform::TitleBar::BarHeight));
        EXPECT_EQ(client->size(), QSize(f->ClientWidth(), f->ClientHeight()));
        int below = platform::TitleBar::BarHeight;
        if (QMenuBar* menu = f->Window()->findChild<QMenuBar*>()) {
            EXPECT_EQ(menu->y(), below);
            below += menu->height();
        }
        EXPECT_EQ(client->y(), below);
        EXPECT_EQ(f->Window()->size(), QSize(f->ClientWidth(), below + f->ClientHeight()));
    }
    // The game window grows with its tray while it is open: the bar follows
    // its width and the client area its designed size.
    const int before = Game->ClientHeight();
    Game->SetClientSize(Game->ClientWidth(), before + 40);
    EXPECT_EQ(Game->Client()->height(), before + 40);
    EXPECT_EQ(Game->OwnTitleBar()->width(), Game->ClientWidth());
    EXPECT_EQ(Game->Client()->y() + Game->Client()->height(), Game->Window()->height());
}

// Catches a bar without its caption, a caption not following the window's
// title, and a long caption drawn up to the window's edge.
TEST_F(OwnTitleBar, ShowsTheWindowsTitleAndKeepsALongOneClearOfTheEdge)
{
    ASSERT_TRUE(CreateWindows());
    Begin->Show();
    platform::TitleBar* bar = Begin->OwnTitleBar();
    ASSERT_NE(bar, nullptr);
    QWidget* window = Begin->Window();
    const QString title = window->windowTitle();
    EXPECT_EQ(title, QString::fromStdString(Begin->Caption()));
    const QRect edge(bar->width() - 6, 0, 6, bar->height() - 1);
    const QRect caption(0, 0, bar->width() - 6, bar->height());

    const QImage withTitle = bar->grab().toImage();
    window->setWindowTitle(QString());
    const QImage withoutTitle = bar->grab().toImage();
    window->setWindowTitle(QString(200, QLatin1Char('W')));
    const QImage longTitle = bar->grab().toImage();
    window->setWindowTitle(title);
    const QImage again = bar->grab().toImage();

    const double ratio = withTitle.width() / double(bar->width());
    auto region = [ratio](const QImage& image, const QRect& r) {
        return image.copy(QRect(r.topLeft() * ratio, r.size() * ratio));
    };
    EXPECT_GT(MeanDifference(region(withTitle, caption), region(withoutTitle, caption)), 1.0)
        << "the caption shows the title";
    EXPECT_EQ(region(longTitle, edge), region(withoutTitle, edge)) << "a long title stays clear of the edge";
    EXPECT_GT(MeanDifference(region(longTitle, caption), region(withTitle, caption)), 1.0);
    EXPECT_EQ(again, withTitle) << "the caption follows the title back";
}

// Catches an error box close button that gives no feedback: pressed, it
// looks different from its rest, and back at rest once let go.
TEST_F(OwnTitleBar, TheErrorBoxCloseButtonLooksPressedWhilePressed)
{
    ASSERT_TRUE(CreateWindows());
    Begin->Show();
    const bool looked = LookAtErrorBoxCloseButton([](QMessageBox* box, QAbstractButton* button) {
        const QImage rest = button->grab().toImage();
        button->setDown(true);
        const QImage pressed = button->grab().toImage();
        button->setDown(false);
        EXPECT_GT(MeanDifference(rest, pressed), 2.0);
        EXPECT_EQ(button->grab().toImage(), rest);
        EXPECT_TRUE(box->isVisible()) << "nothing was clicked";
    });
    EXPECT_TRUE(looked) << "no error box with a close button opened";
}

// Catches a bar that keeps the look it was first drawn with: when another
// window takes the keyboard, or its own window takes it back, the bar is
// drawn again, in the other look.
TEST_F(OwnTitleBar, IsDrawnAgainWhenItsWindowGainsOrLosesTheKeyboard)
{
    ASSERT_TRUE(CreateWindows());
    Begin->Show();
    Help->Show();
    platform::TitleBar* bar = Begin->OwnTitleBar();
    ASSERT_NE(bar, nullptr);
    Help->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Help->Window()));
    QTest::qWait(50);
    // Each step moves the keyboard into or out of the start window.
    for (QWidget* active : {Begin->Window(), Help->Window(), Begin->Window()}) {
        SCOPED_TRACE(active->windowTitle().toStdString());
        const QImage before = bar->grab().toImage();
        EventCounter paints(bar, {QEvent::Paint});
        active->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(active));
        ASSERT_EQ(QApplication::activeWindow(), active);
        QTest::qWait(50);
        EXPECT_GT(paints.events, 0) << "the bar was not drawn again";
        EXPECT_GT(MeanDifference(before, bar->grab().toImage()), 0.5) << "the bar looks as it did";
    }
}

// Catches an error box close button a screen reader cannot name or take for
// a button, and one that takes the keyboard from the box's OK button.
TEST_F(OwnTitleBar, TheErrorBoxCloseButtonIsANamedButtonForAScreenReaderAndTakesNoFocus)
{
    ASSERT_TRUE(CreateWindows());
    Begin->Show();
    const bool looked = LookAtErrorBoxCloseButton([](QMessageBox*, QAbstractButton* button) {
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(reading->role(), QAccessible::Button);
        EXPECT_EQ(reading->text(QAccessible::Name), QStringLiteral("Schließen"));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    });
    EXPECT_TRUE(looked) << "no error box with a close button opened";
}

// Catches an error box that keeps Qt's frame (with its maximise button)
// where the program draws the windows' bars, a box bar that offers to
// minimise a modal box, a bar over the box's text, and a close button that
// does not confirm the box.
TEST_F(OwnTitleBar, TheErrorBoxHasABarWithCloseOnlyThatConfirmsIt)
{
    ASSERT_TRUE(CreateWindows());
    Begin->Show();
    bool barred = false, closed = false;
    const bool opened = RaiseErrorBox([&](QMessageBox* box) {
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        platform::TitleBar* bar = BarOf(box);
        ASSERT_NE(bar, nullptr) << "the error box has no bar of the program's";
        barred = true;
        ASSERT_NE(bar->CloseButton(), nullptr);
        EXPECT_EQ(bar->findChildren<QAbstractButton*>().size(), 1);
        EXPECT_EQ(bar->geometry(), QRect(0, 0, box->width(), platform::TitleBar::BarHeight));
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Datei fehlt.")) {
                EXPECT_GE(label->mapTo(box, QPoint(0, 0)).y(), platform::TitleBar::BarHeight)
                    << "the bar lies over the box's text";
            }
        }
        QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
        closed = !box->isVisible();
    });
    ASSERT_TRUE(opened) << "no error box opened";
    EXPECT_TRUE(barred);
    EXPECT_TRUE(closed) << "the bar's close button left the box open";
    EXPECT_FALSE(app->Terminated()) << "confirming the box ended the program";
    EXPECT_TRUE(Begin->Visible());
}

// Catches the program's bar where the window system draws the frame (X, and
// Wayland compositors that decorate; the offscreen platform decides as they
// do): without a bar every window keeps its flags (a caption, no buttons)
// and its client area right below the menu line, or at the window's top.
class SystemTitleBar : public ProgramTest {};

TEST_F(SystemTitleBar, WindowsKeepTheWindowSystemsFrameAndTheirLayout)
{
    StartGame(true);
    Choose(Game->high);
    Choose(Game->help);
    Choose(Game->about);
    Begin->Show();
    for (platform::Form* f : AllWindows()) {
        SCOPED_TRACE(f->Caption());
        ASSERT_TRUE(f->Visible());
        EXPECT_EQ(f->OwnTitleBar(), nullptr);
        for (QWidget* child : f->Window()->findChildren<QWidget*>())
            EXPECT_EQ(dynamic_cast<platform::TitleBar*>(child), nullptr);
        EXPECT_EQ(f->Window()->windowFlags(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        int below = 0;
        if (QMenuBar* menu = f->Window()->findChild<QMenuBar*>()) {
            EXPECT_EQ(menu->y(), 0);
            below = menu->height();
        }
        EXPECT_EQ(f->Client()->geometry(), QRect(0, below, f->ClientWidth(), f->ClientHeight()));
        EXPECT_EQ(f->Window()->size(), QSize(f->ClientWidth(), below + f->ClientHeight()));
    }
    // The error box keeps the window system's frame too.
    const bool opened = RaiseErrorBox([](QMessageBox* box) {
        EXPECT_EQ(BarOf(box), nullptr);
        EXPECT_FALSE(box->windowFlags() & Qt::FramelessWindowHint);
        box->done(0);
    });
    EXPECT_TRUE(opened) << "no error box opened";
}

}  // namespace
