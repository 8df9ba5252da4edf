// The error box itself, as a player meets it during play: a broken click
// sound fails at every card and again at the judgement two seconds later.
// The boxes are the real modal message boxes; a watcher timer plays the
// player, confirming boxes and turning cards, so that the test goes on
// however deep the boxes' own event loops nest.
#include "support/Program.h"

#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

void confirm(QMessageBox* box)
{
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->done(QMessageBox::Ok);
}

// A player that runs from a timer of its own. Each step waits for its
// condition, then acts; actions that may open a box run from a timer of
// their own, so that a box's event loop never stops the player.
class Player {
public:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
        bool mayBlock = false;  // runs from a single-shot timer
    };

    explicit Player(std::vector<Step> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
    }

    // Plays every step; false (with the step that never became ready) when
    // the bound passes first.
    bool Run(std::chrono::milliseconds bound, std::string& stuck)
    {
        started_ = std::chrono::steady_clock::now();
        bound_ = bound;
        (void)QTest::qWaitFor([this] { return finished_; }, static_cast<int>(bound.count()) + 5000);
        // Whatever is still open or about to open is confirmed, so that no
        // box outlives the test.
        for (int i = 0; i < 20; ++i) {
            for (QMessageBox* box : OpenBoxes())
                confirm(box);
            QTest::qWait(10);
        }
        timer_.stop();
        stuck = stuck_;
        return stuck_.empty();
    }

    size_t mostBoxesAtOnce = 0;

private:
    void tick()
    {
        mostBoxesAtOnce = std::max(mostBoxesAtOnce, OpenBoxes().size());
        if (finished_)
            return;
        if (std::chrono::steady_clock::now() - started_ > bound_) {
            stuck_ = next_ < steps_.size() ? steps_[next_].what : "the end";
            for (QMessageBox* box : OpenBoxes())
                confirm(box);
            finished_ = true;
            return;
        }
        if (next_ >= steps_.size()) {
            finished_ = true;
            return;
        }
        Step& s = steps_[next_];
        if (s.ready && !s.ready())
            return;
        ++next_;
        if (s.mayBlock)
            QTimer::singleShot(0, s.act);
        else if (s.act)
            s.act();
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    QTimer timer_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds bound_{0};
    bool finished_ = false;
    std::string stuck_;
};

class ErrorBoxTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A test before may have ended the program (its "Beenden") while no
        // event loop ran; Qt keeps that request, and every box would close
        // at once. Only the application's own loop clears it on its way.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Break("Data\\Sound\\Click.wav", Damage::Garbage);
        StartGame();
        platform::SetErrorReporter({});  // the real box from here on
    }

    static bool oneBox() { return OpenBoxes().size() == 1; }
    static bool noBox() { return OpenBoxes().empty(); }
    static void confirmTop()
    {
        const auto boxes = OpenBoxes();
        if (!boxes.empty())
            confirm(boxes.back());
    }
    // A step's condition: true once `ms` have passed since it was first asked.
    static std::function<bool()> after(int ms)
    {
        return [ms, t = std::chrono::steady_clock::time_point{}]() mutable {
            if (t == std::chrono::steady_clock::time_point{})
                t = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - t > std::chrono::milliseconds(ms);
        };
    }
    std::string secondsShown() const { return Game->lbl_Time.Caption(); }
    std::string secondsTrue() const { return std::to_string(static_cast<long long>(now) - startTime); }
};

}  // namespace

// Catches a failure that gets no box because a box with the same text is
// up: with the second card's box still open the clock judges the attempt,
// and its click fails the same way. That failure gets a box of its own once
// the player has confirmed the card's, never one on top of the other.
TEST_F(ErrorBoxTest, EveryFailureGetsItsBoxOneAtATimeInOrder)
{
    std::vector<std::string> texts;
    auto takeBox = [&texts] {
        texts.push_back(OpenBoxes().front()->text().toStdString());
        confirmTop();
    };
    Player player({
        {"first card", {}, [this] { ClickCard(1); }, true},
        {"the first card's box", oneBox, takeBox},
        {"second card", noBox, [this] { ClickCard(2); }, true},
        // The box stays open while the reveal delay passes.
        {"the second card's box", oneBox, [this] { Advance(3); }},
        {"the judgement", [] { return openCount == 0; }, {}},
        {"a moment beneath the box", after(300), takeBox},
        {"a moment after the card's box", after(100), {}},
        {"the judgement's box", oneBox, takeBox},
        {"no further box", after(300), {}},
    });
    std::string stuck;
    EXPECT_TRUE(player.Run(std::chrono::seconds(10), stuck)) << "stuck at: " << stuck;
    ASSERT_EQ(texts.size(), 3u) << "three failures (two cards, one judgement), three boxes";
    EXPECT_FALSE(texts[0].empty()) << "the broken click sound showed no error text";
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(player.mostBoxesAtOnce, 1u) << "a box on top of a box";
    EXPECT_EQ(attempts, 1.0) << "the attempt was not judged while the box was open";
    EXPECT_EQ(openCount, 0);
}

// Catches a clock that stands still beneath a box raised by one of its own
// ticks: the seconds must be right while the box is open and the moment it
// is confirmed.
TEST_F(ErrorBoxTest, TheSecondsRunOnBeneathABoxFromATick)
{
    std::string whileOpen, rightWhileOpen, afterConfirm, rightAfterConfirm;
    Player player({
        {"first card", {}, [this] { ClickCard(1); }, true},
        {"the first card's box", oneBox, confirmTop},
        {"second card", noBox, [this] { ClickCard(2); }, true},
        {"the second card's box", oneBox, confirmTop},
        // Past the reveal delay: the next tick judges, and its click fails.
        {"both boxes confirmed", noBox, [this] { Advance(2); }},
        {"the judgement's box", oneBox, [this] { Advance(5); }},
        {"ticks beneath the box", after(200), [&] {
             whileOpen = secondsShown();
             rightWhileOpen = secondsTrue();
             Advance(3);
             confirmTop();
         }},
        {"the box confirmed", after(60), [&] {
             afterConfirm = secondsShown();
             rightAfterConfirm = secondsTrue();
         }},
    });
    std::string stuck;
    EXPECT_TRUE(player.Run(std::chrono::seconds(10), stuck)) << "stuck at: " << stuck;
    EXPECT_EQ(whileOpen, rightWhileOpen) << "the seconds stood still while the box was open";
    EXPECT_EQ(afterConfirm, rightAfterConfirm) << "the seconds were wrong once the box was confirmed";
    EXPECT_EQ(player.mostBoxesAtOnce, 1u);
}
