// A window hidden and shown again on a real Wayland compositor: Mutter
// tells a surface its scale before the window's first paint, and Qt then
// remakes the window's image at the size the hidden window left it. Run
// through tests/support/mutter-wayland.sh; elsewhere there is no
// compositor to tell anything, and the test says so and skips.
#include "platform/ui/Form.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class ShowAnewOnWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "wayland")
            GTEST_SKIP() << "needs Qt's Wayland platform under a compositor (tests/support/mutter-wayland.sh)";
    }
    void TearDown() override { platform::Form::SetTitleBars(platform::TitleBars::Automatic); }
};

// Shown, hidden and shown again a few times, as the game window is when it
// grows past the output and as every side window is when the player opens
// it once more: each time the window comes back on the screen drawn at its
// whole size, and the program lives on.
TEST_F(ShowAnewOnWayland, AWindowShownAgainIsDrawnWholeEachTime)
{
    platform::Form form("Korvan-Memo Anew");
    form.SetClientSize(320, 200);
    QWidget* window = form.Window();
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
        // The compositor's scale for the new surface, then the paint.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->backingStore()->size() == window->size(); }, 5000))
            << "the window's image is " << window->backingStore()->size().width() << "x"
            << window->backingStore()->size().height() << ", the window " << window->width() << "x"
            << window->height();
        QTest::qWait(100);
        EXPECT_TRUE(window->windowHandle()->isExposed());
        form.Hide();
        EXPECT_FALSE(form.Visible());
        QTest::qWait(round * 20);
    }
}

}  // namespace
