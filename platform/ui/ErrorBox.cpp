// Error reporting: the error box and the guard around every event handler.
#include "ErrorBox.h"

#include "Application.h"
#include "Form.h"
#include "platform/ui/desktop/TitleBar.h"
#include "platform/ui/reader/Accessibility.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace platform {

namespace {
ErrorReporter& reporter()
{
    static ErrorReporter r;
    return r;
}

// One failure on its way to the player. `timer` is the timer whose tick
// failed, null for anything else (a click, a key, a menu, start-up).
struct Failure {
    std::string message;
    const void* timer = nullptr;

    bool SameAs(const Failure& o) const { return timer && timer == o.timer && message == o.message; }
};

// The boxes go out one at a time, in the order of their failures: the box on
// screen, and the failures that came while it was open (a timer goes on
// beneath it) waiting for theirs.
struct Boxes {
    bool open = false;
    Failure shown;
    std::deque<Failure> waiting;
};

Boxes& boxes()
{
    static Boxes b;
    return b;
}

void showErrorBox(const std::string& message)
{
    const QString caption = QString::fromStdString(ApplicationTitle());
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(ErrorBoxText(message)),
                    QMessageBox::Ok);
    // Where the program draws the windows' title bars, it draws the box's
    // too: Qt's would offer to maximise a box of fixed size. Its close
    // button confirms the box, as the window system's close would.
    if (Form::DrawsOwnTitleBars())
        TitleBar::AddTo(&box);
    box.exec();
}

// Reports a failure. The box opens here and now, before the event loop
// handles anything else: input that was already waiting reaches the windows
// only once the modal box is up, which keeps it from them. A failure while a
// box is open (from a timer beneath it) waits for its own box, which the
// frame that opened the first one shows once that is confirmed. The same
// failure again from the same timer while its box is open or waiting is that
// box's: a tick that fails every 10 ms raises one box, not a pile.
void report(const Failure& failure)
{
    if (reporter()) {
        reporter()(failure.message);
        return;
    }
    Boxes& b = boxes();
    if (b.open && failure.SameAs(b.shown))
        return;
    if (std::any_of(b.waiting.begin(), b.waiting.end(), [&](const Failure& w) { return failure.SameAs(w); }))
        return;
    b.waiting.push_back(failure);
    if (b.open)
        return;
    while (!b.waiting.empty()) {
        b.shown = b.waiting.front();
        b.waiting.pop_front();
        b.open = true;
        showErrorBox(b.shown.message);
        b.open = false;
    }
}

template <class Report>
void guard(const std::function<void()>& handler, Report&& reportFailure)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        // Anything that is not an exception of ours carries no message.
        reportFailure(std::string());
    }
}
}  // namespace

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void SetErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void ReportError(const std::string& message) { report({message, nullptr}); }

void RunHandler(const std::function<void()>& handler)
{
    guard(handler, [](const std::string& message) { report({message, nullptr}); });
    SendReadingChanges();
}

void RunTimerHandler(QTimer& timer, const std::function<void()>& handler)
{
    guard(handler, [&timer](const std::string& message) {
        // A timer does not fire again while its own tick runs, and the box
        // opens inside this tick: started afresh, it fires beneath the box
        // as before, and the game's clock keeps its seconds.
        if (timer.isActive() && !boxes().open && !reporter())
            timer.start();
        report({message, &timer});
    });
    SendReadingChanges();
}

}  // namespace platform
