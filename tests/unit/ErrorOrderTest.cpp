// Which failures get an error box and in what order, with the real modal
// boxes: every failure gets its own, one at a time, in the order of the
// failures; only a timer failing the same way again while its box is up is
// folded into that box, so that a tick that fails every 10 ms raises one box.
#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "support/Program.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The player, from a timer of its own so that it goes on inside any box's
// event loop: notes each box as it appears and confirms it once it has been
// open for `hold`.
class BoxWatch {
public:
    explicit BoxWatch(std::chrono::milliseconds hold) : hold_(hold)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(5);
    }

    // Waits until no box has been open for `quiet`, within the bound.
    bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds bound)
    {
        const auto end = Clock::now() + bound;
        while (Clock::now() < end) {
            QTest::qWait(10);
            if (OpenBoxes().empty() && Clock::now() - lastOpen_ > quiet)
                return true;
        }
        return false;
    }

    std::vector<std::string> texts;  // of every box, in the order they opened
    size_t mostAtOnce = 0;

private:
    void look()
    {
        const auto boxes = OpenBoxes();
        mostAtOnce = std::max(mostAtOnce, boxes.size());
        if (boxes.empty()) {
            current_ = nullptr;
            return;
        }
        lastOpen_ = Clock::now();
        if (!current_) {
            current_ = boxes.back();
            openedAt_ = Clock::now();
            texts.push_back(current_->text().toStdString());
        }
        if (Clock::now() - openedAt_ >= hold_) {
            QMessageBox* box = current_;
            current_ = nullptr;  // the next box may take the same address
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(QMessageBox::Ok);
        }
    }

    std::chrono::milliseconds hold_;
    QTimer timer_;
    QMessageBox* current_ = nullptr;
    Clock::time_point openedAt_;
    Clock::time_point lastOpen_ = Clock::now();
};

class ErrorOrder : public ::testing::Test {
protected:
    void SetUp() override { platform::SetErrorReporter({}); }  // the real box
};

}  // namespace

// Catches a pile of boxes from a tick that fails every 10 ms, and a timer
// that stands still beneath its own failure's box.
TEST_F(ErrorOrder, ATimerFailingOnEveryTickRaisesOneBoxAndRunsOnBeneathIt)
{
    platform::Form form("ticks");
    platform::Timer timer(form);
    int ticks = 0;
    int ticksWhileOpen = 0;
    timer.SetInterval(10);
    timer.OnTimer([&] {
        ++ticks;
        if (!OpenBoxes().empty())
            ++ticksWhileOpen;
        throw platform::Error("Die Uhr steht");
    });
    BoxWatch watch(std::chrono::milliseconds(400));
    timer.SetEnabled(true);
    // The first box: open for 400 ms while the timer goes on failing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.texts.size() >= 2; }, 10000)) << "no second box";
    timer.SetEnabled(false);
    EXPECT_TRUE(watch.WaitForQuiet(std::chrono::milliseconds(200), std::chrono::seconds(10)));
    EXPECT_EQ(watch.mostAtOnce, 1u) << "a box on top of a box";
    EXPECT_EQ(watch.texts.front(), "Die Uhr steht.");
    // 400 ms at 10 ms: dozens of ticks beneath the box, a handful at least on
    // a loaded machine; none of them added a box.
    EXPECT_GE(ticksWhileOpen, 5) << "the timer stood still beneath its box";
}

// Catches a failure that gets no box because a box with the same text is up:
// two timers fail the same way, each once; both are reported, one after the
// other.
TEST_F(ErrorOrder, TwoFailuresWithOneTextGetTwoBoxesInTurn)
{
    platform::Form form("two");
    platform::Timer first(form), second(form);
    std::vector<std::string> failed;
    first.SetInterval(10);
    second.SetInterval(60);
    first.OnTimer([&] {
        first.SetEnabled(false);
        failed.push_back("first");
        throw platform::Error("JPEG error #53");
    });
    second.OnTimer([&] {
        second.SetEnabled(false);
        failed.push_back("second");
        throw platform::Error("JPEG error #53");
    });
    BoxWatch watch(std::chrono::milliseconds(300));
    first.SetEnabled(true);
    second.SetEnabled(true);
    EXPECT_TRUE(watch.WaitForQuiet(std::chrono::milliseconds(400), std::chrono::seconds(10)));
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(watch.texts, (std::vector<std::string>{"JPEG error #53.", "JPEG error #53."}))
        << "each failure its box";
    EXPECT_EQ(watch.mostAtOnce, 1u) << "a box on top of a box";
}

// Catches boxes out of order: a click fails, and while its box is open a
// timer fails twice with other texts; the player meets them in the order
// they happened.
TEST_F(ErrorOrder, BoxesOpenInTheOrderOfTheirFailures)
{
    platform::Form form("order");
    platform::Timer timer(form);
    int tick = 0;
    timer.SetInterval(20);
    timer.OnTimer([&] {
        ++tick;
        if (tick == 1)
            throw platform::Error("zweiter Fehler");
        if (tick == 2) {
            timer.SetEnabled(false);
            throw platform::Error("dritter Fehler");
        }
    });
    BoxWatch watch(std::chrono::milliseconds(250));
    QTimer::singleShot(0, [&] {
        platform::RunHandler([&] {
            timer.SetEnabled(true);
            throw platform::Error("erster Fehler");
        });
    });
    EXPECT_TRUE(watch.WaitForQuiet(std::chrono::milliseconds(400), std::chrono::seconds(10)));
    EXPECT_EQ(watch.texts, (std::vector<std::string>{"erster Fehler.", "zweiter Fehler.", "dritter Fehler."}));
    EXPECT_EQ(watch.mostAtOnce, 1u);
}
