// Korvan-Memo: a card-matching game. The command line is not used; the exit
// code is 0 however the program ends.
#include "Startup.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/desktop/OutsideEnd.h"
#include "platform/ui/desktop/ScreenFit.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Without a window system (no X display, no Wayland socket) Qt ends the
// process with a fatal message and a core dump. While the window system
// starts, Qt's messages are held back: when it fails, the player gets one
// line instead and the program ends with 0 like every other end; when it
// starts, the held messages go out as Qt would have written them.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage>& held()
{
    static std::vector<HeldMessage> messages;
    return messages;
}
QtMessageHandler qtHandler = nullptr;

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        held().push_back({type, context.category ? context.category : "", text});
        return;
    }
    // Qt's own first word on the platform says best what was not found.
    QString reason = text;
    for (const auto& m : held())
        if (m.category.starts_with("qt.qpa")) {
            reason = m.text;
            break;
        }
    reason = reason.simplified();
    std::fprintf(stderr, "korvan-memo: no window system to show the game on (%s); ending\n",
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(0);
}

void startWindowSystem(int& argc, char** argv)
{
    qtHandler = qInstallMessageHandler(holdWhileStarting);
    platform::InitializeWindowSystem(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const auto& m : held()) {
        const QByteArray category = QByteArray::fromStdString(m.category);
        QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? "default" : category.constData());
        qtHandler(m.type, context, m.text);
    }
    held().clear();
}

}  // namespace

int main(int argc, char** argv)
{
    startWindowSystem(argc, argv);
    platform::EndFromOutside();
    // One name for the desktop to match the windows with the menu entry and
    // its icon: the app id on Wayland, the window class on X.
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.example.korvan_memo"));

    // The largest window is the hard game with a full tray: outer 875 × 785
    // at (100, 0). On a screen too small for it every window is shown
    // smaller, all in the same proportion.
    using platform::Form;
    platform::WindowExtent hardGame;
    hardGame.left = 100;
    hardGame.top = 0;
    hardGame.clientWidth = 875 - 2 * Form::FrameWidth;
    hardGame.clientHeight = 785 - Form::CaptionHeight - Form::FrameWidth - Form::MenuHeight;
    hardGame.hasMenu = true;
    platform::FitLargestWindow(hardGame);

    return RunProgram();
}
