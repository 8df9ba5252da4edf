// Error reporting: the error box and the guard around every event handler.
#include "Error.h"

#include "Accessibility.h"
#include "Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
ErrorReporter& reporter()
{
    static ErrorReporter r;
    return r;
}

// Messages whose box is open or about to open. The same failure again
// before the player has confirmed its box (a broken click sound fails at
// the card and again at the judgement) adds no second box on top.
std::vector<std::string>& boxesUp()
{
    static std::vector<std::string> up;
    return up;
}

bool boxUpFor(const std::string& message)
{
    const auto& up = boxesUp();
    return std::find(up.begin(), up.end(), message) != up.end();
}

void forgetBox(const std::string& message)
{
    auto& up = boxesUp();
    const auto at = std::find(up.begin(), up.end(), message);
    if (at != up.end())
        up.erase(at);
}

// Whether a box is to be opened for the message; if so, it counts as up
// from now on. A test's reporter takes every message instead, and a message
// whose box is already up or pending gets none.
bool boxWanted(const std::string& message)
{
    if (reporter()) {
        reporter()(message);
        return false;
    }
    if (boxUpFor(message))
        return false;
    boxesUp().push_back(message);
    return true;
}

// Shows the box for a message that is already counted as up.
void showErrorBox(const std::string& message)
{
    const QString caption = QString::fromStdString(ApplicationTitle());
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(ErrorBoxText(message)),
                    QMessageBox::Ok);
    box.exec();
    forgetBox(message);
}

// A failure inside an event handler. The box opens from the event loop once
// the handler has returned, not inside it: a timer does not fire again
// while its own handler runs, so a box opened inside the game's tick would
// stop the clock until the player confirmed it.
void reportFromHandler(const std::string& message)
{
    if (!boxWanted(message))
        return;
    if (!QCoreApplication::instance()) {
        showErrorBox(message);
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [message] { showErrorBox(message); },
                              Qt::QueuedConnection);
}
}  // namespace

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void SetErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void ReportError(const std::string& message)
{
    if (boxWanted(message))
        showErrorBox(message);
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportFromHandler(e.what());
    } catch (...) {
        // Anything that is not an exception of ours carries no message.
        reportFromHandler(std::string());
    }
    SendReadingChanges();
}

}  // namespace platform
