// The in-process game harness shared by the benchmarks and the probes.
#include "Harness.h"

#include "app/Pictures.h"
#include "app/Startup.h"
#include "platform/core/WallClock.h"
#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"
#include "start/BeginWindow.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace bench {

namespace {
long long now = 1'700'000'000;
std::vector<std::string> errors;
QuietSound quiet;
std::unique_ptr<platform::Application> application;
}  // namespace

void InitializeProcess(int& argc, char** argv, bool offscreen)
{
    if (offscreen)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::current_path(KORVAN_SOURCE_DIR);
    platform::InitializeWindowSystem(argc, argv);
    platform::SetClockSource([] { return now; });
    platform::SetSoundOutput(&quiet);
    platform::SetErrorReporter([](const std::string& m) { errors.push_back(m); });
}

void StartProgram(bool easy)
{
    if (!application) {
        application = std::make_unique<platform::Application>();
        application->SetTitle("Korvan-Memo");
        application->SetIcon(IconPicture());
        CreateWindows(*application);
        application->MainForm()->Show();
        Flush();
        if (!easy)
            Begin->schwer.Click();
        Begin->BtBtn_Game.Click();
    } else {
        if (easy)
            Game->SetEasy();
        else
            Game->SetHard();
        Game->NewGame();
    }
    Flush();
    StopOnErrors("start-up");
}

void Shutdown()
{
    std::fflush(stdout);
    application.reset();
}

long long& Now() { return now; }

const std::vector<std::string>& Errors() { return errors; }

void StopOnErrors(const char* where)
{
    if (errors.empty())
        return;
    std::fprintf(stderr, "korvan bench: error box during %s: %s\n", where, errors.front().c_str());
    std::exit(3);
}

void Tick()
{
    platform::RunHandler([] { Game->tm_TimerTimer(); });
}

void ClickCard(int n) { Game->Card(n).Click(); }

void Flush() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void PlayToEnd(bool flush)
{
    const int pairs = easyMode ? 8 : 18;
    for (int k = 1; k <= pairs; ++k) {
        Tick();
        ClickCard(2 * k - 1);
        if (flush)
            Flush();
        ClickCard(2 * k);
        if (flush)
            Flush();
        now += 2;
        Tick();  // judges the pair and takes it into the tray
        // The ticks while the player looks for the next pair: the window
        // widens 3 pixels a tick until the tray column fits. After the last
        // pair the timer is off.
        for (int i = 0; k < pairs && i < 30; ++i)
            Tick();
        if (flush)
            Flush();
    }
    StopOnErrors("play");
}

long StatusKb(const char* field)
{
    // Read with C stdio: a C++ stream would set up its locale first, and
    // the pages that touches would count in the very figure being read.
    std::FILE* in = std::fopen("/proc/self/status", "r");
    if (!in)
        return -1;
    char line[256];
    const size_t n = std::strlen(field);
    long kb = -1;
    while (kb < 0 && std::fgets(line, sizeof line, in))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(in);
    return kb;
}

}  // namespace bench
