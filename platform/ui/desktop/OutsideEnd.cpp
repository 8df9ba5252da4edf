// Signals through a pipe into the event loop, and the window system's lost
// connection caught in Qt's message on the way out.
#include "OutsideEnd.h"

#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t waiting = 0;  // a signal written, not yet taken up

// Only what is safe in a signal handler: a write, and for a second signal
// before the first was taken up, the signal's default end.
void onSignal(int signal)
{
    if (waiting) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    waiting = 1;
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void takeUpSignal()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (Application* application = Application::Instance())
        application->CloseAll();
    else
        // No windows yet or any more (an error box of a failed start-up):
        // every event loop ends, and with it the program.
        QCoreApplication::exit(0);
    waiting = 0;
}

QtMessageHandler nextHandler = nullptr;

// Qt tells a lost connection in a warning and then ends the process with
// 1. On Wayland more than one of Qt's threads may tell it at once: the first
// ends the process, the others wait for that.
void endWhenDisconnected(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("The X11 connection broke")) ||
        text.startsWith(QLatin1String("The Wayland connection broke")) ||
        text.startsWith(QLatin1String("The Wayland connection experienced a fatal error"))) {
        static std::atomic_flag told = ATOMIC_FLAG_INIT;
        if (told.test_and_set())
            for (;;)
                ::pause();
        std::fprintf(stderr, "korvan-memo: the connection to the window system was lost (%s); ending\n",
                     text.simplified().toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(0);
    }
    if (nextHandler)
        nextHandler(type, context, text);
}

}  // namespace

void EndFromOutside()
{
    nextHandler = qInstallMessageHandler(endWhenDisconnected);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { takeUpSignal(); });
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace platform
