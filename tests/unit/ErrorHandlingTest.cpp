// How a failure reaches the player: the error box text and the guard around
// every handler (the timer's included, inside a running event loop). What a
// broken data file leaves behind is the data-file table's.
#include "support/Program.h"

#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveTheFullStop)
{
    struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"", ""},
        {"abc.", "abc."},
        {"x", "x."},
        {"JPEG error #53", "JPEG error #53."},
        {"a)", "a)"},     // ')' sorts below '.'
        {"a-", "a-"},     // so does '-'
        {"a ", "a "},
        {"a/", "a/."},    // '/' is the first character above '.'
        {"9", "9."},
        {"Cannot open file \"/x/y.jpg\". No such file or directory",
         "Cannot open file \"/x/y.jpg\". No such file or directory."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ErrorBoxText(c.message), c.text) << '"' << c.message << '"';
}

// Characters above 127 (the second byte of a UTF-8 "ß", say) sort above '.'
// as well; a signed char comparison would leave the full stop off.
TEST(ErrorBoxText, TreatsNonAsciiLastCharacterAsAboveTheFullStop)
{
    EXPECT_EQ(platform::ErrorBoxText("Schlie\xc3\x9f"), "Schlie\xc3\x9f.");
}

class ReportedErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetErrorReporter([this](const std::string& m) { errors.push_back(m); });
    }
    void TearDown() override { platform::SetErrorReporter({}); }
    std::vector<std::string> errors;
};

// The guard reports the message of any exception and swallows the rest with
// an empty message: nothing may escape into the window system's frames.
TEST_F(ReportedErrors, RunHandlerReportsEveryKindOfThrownObject)
{
    platform::RunHandler([] { throw platform::Error("broken"); });
    platform::RunHandler([] { throw std::runtime_error("plain"); });
    platform::RunHandler([] { throw 42; });
    bool ran = false;
    platform::RunHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(errors, (std::vector<std::string>{"broken", "plain", ""}));
}

// A timer handler that throws inside a running event loop: each failure is
// reported and the loop keeps dispatching, so the timer fires again. Without
// the guard the exception would unwind through Qt and end the process.
TEST_F(ReportedErrors, TimerHandlerFailureIsReportedAndTheEventLoopGoesOn)
{
    platform::Form form("timer host");
    platform::Timer timer(form);
    QEventLoop loop;
    int fired = 0;
    timer.SetInterval(5);
    timer.OnTimer([&] {
        ++fired;
        if (fired == 3)
            loop.quit();
        throw platform::Error("tick " + std::to_string(fired));
    });
    timer.SetEnabled(true);
    bool timedOut = false;
    QTimer::singleShot(5000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    timer.SetEnabled(false);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(errors, (std::vector<std::string>{"tick 1", "tick 2", "tick 3"}));
}

}  // namespace
