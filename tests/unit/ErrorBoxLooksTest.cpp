// The error box as the player meets it: the error icon, the caption
// "Korvan-Memo", one OK button, and the failure's message with a full stop
// added only where the message ends in a character above ".". Each row
// raises a real failure the way the program meets it and reads the real
// modal box that opens.
#include "support/Program.h"

#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace {

// What one box showed.
struct Seen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::string caption;
    std::string text;
    QMessageBox::StandardButtons buttons;
    int boxes = 0;
};

// Watches for the box from a timer of its own, which also runs inside the
// box's own event loop; reads it and presses its OK button.
class BoxWatcher {
public:
    BoxWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                ++seen.boxes;
                seen.icon = box->icon();
                seen.caption = box->windowTitle().toStdString();
                seen.text = box->text().toStdString();
                seen.buttons = box->standardButtons();
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->done(0);
            }
        });
        timer_.start(10);
    }
    Seen seen;

private:
    QTimer timer_;
};

}  // namespace

class ErrorBoxLooksTest;

namespace {
struct BoxCase {
    const char* name;
    // Breaks what the row needs and makes the failure happen, with the real
    // box in place of the fixture's capture; returns the text the box must
    // show, or a pattern of it when `pattern` is set.
    std::function<std::string(ErrorBoxLooksTest&)> fail;
    bool pattern = false;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

class ErrorBoxLooksTest : public ProgramTest, public ::testing::WithParamInterface<BoxCase> {
public:
    // The fixture's steps, for the rows.
    void StartAGame() { StartGame(); }
    void ClickCardOf(int n) { ClickCard(n); }
    void BreakFile(const std::string& path, Damage d) { Break(path, d); }
    bool StartUp() { return CreateWindows(); }
    std::string HostFile(const std::string& rest) const { return (Scratch() / rest).string(); }
};

namespace {

std::string missingFile(const std::string& path) { return "Cannot open file \"" + path + "\". " + std::strerror(ENOENT) + "."; }

// A handler of the running program that fails.
void throwFromHandler(ErrorBoxLooksTest& test, const std::function<void()>& failure)
{
    ASSERT_TRUE(test.StartUp());
    platform::SetErrorReporter({});
    platform::RunHandler(failure);
}

// A click on the odd card of a pair whose face is broken, in a new game.
void clickBrokenFace(ErrorBoxLooksTest& test, int pair, Damage damage)
{
    test.StartAGame();
    test.BreakFile(FacePath(pair), damage);
    platform::SetErrorReporter({});
    test.ClickCardOf(2 * pair - 1);
}

const BoxCase boxCases[] = {
    {"BackgroundMissingAtStartUp",
     [](ErrorBoxLooksTest& test) {
         test.BreakFile("Data\\Pics\\Back\\backL.jpg", Damage::Missing);
         platform::SetErrorReporter({});
         EXPECT_FALSE(test.StartUp());
         return missingFile(test.HostFile("Data/Pics/Back/backL.jpg"));
     }},
    {"FaceMissingAtTheClick",
     [](ErrorBoxLooksTest& test) {
         clickBrokenFace(test, 1, Damage::Missing);
         return missingFile(test.HostFile("Data/Pics/Produkte/01.jpg"));
     }},
    {"FaceNotAPicture",
     [](ErrorBoxLooksTest& test) {
         clickBrokenFace(test, 2, Damage::Garbage);
         // The decoder's number, then the full stop: digits sort above ".".
         return std::string("JPEG error #[0-9]+\\.");
     },
     true},
    {"MessageEndingInAFullStopGetsNoSecond",
     [](ErrorBoxLooksTest& test) {
         throwFromHandler(test, [] { throw platform::Error("Datei fehlt."); });
         return std::string("Datei fehlt.");
     }},
    {"MessageEndingBelowTheFullStopGetsNone",
     [](ErrorBoxLooksTest& test) {
         throwFromHandler(test, [] { throw platform::Error("Fehler (Ton)"); });
         return std::string("Fehler (Ton)");
     }},
    {"MessageEndingInAnUmlautGetsOne",
     [](ErrorBoxLooksTest& test) {
         throwFromHandler(test, [] { throw platform::Error("Zu groß"); });
         return std::string("Zu groß.");
     }},
    {"SomethingThatIsNoExceptionShowsAnEmptyBox",
     [](ErrorBoxLooksTest& test) {
         throwFromHandler(test, [] { throw 7; });
         return std::string();
     }},
};

}  // namespace

// Catches a box with another icon, another caption, more buttons, or a text
// whose full stop is missing, doubled or added where the rule adds none.
TEST_P(ErrorBoxLooksTest, ShowsTheErrorIconTheTitleOneOkButtonAndTheMessage)
{
    BoxWatcher watcher;
    const std::string expected = GetParam().fail(*this);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.seen.boxes > 0; }, 5000)) << "no error box opened";
    QTest::qWait(50);  // a second box would show by now
    const Seen& seen = watcher.seen;
    EXPECT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical) << "the box shows icon " << seen.icon << ", not the error icon";
    EXPECT_EQ(seen.caption, "Korvan-Memo");
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    if (GetParam().pattern)
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(expected)))
                        .match(QString::fromStdString(seen.text))
                        .hasMatch())
            << "the box says \"" << seen.text << "\", expected " << expected;
    else
        EXPECT_EQ(seen.text, expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ErrorBoxLooksTest, ::testing::ValuesIn(boxCases),
                         [](const auto& info) { return std::string(info.param.name); });
