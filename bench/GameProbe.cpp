// Probes of the game that are not a loop of equal iterations:
//
//   korvan_gameprobe paints
//       Offscreen. A game with one card open, 3 s of clock ticks (100 a
//       second, the clock moving on once a second): counts the paint events
//       each widget receives and the pixels they cover.
//   korvan_gameprobe growth [GAMES]
//       Offscreen. GAMES (1,000) hard games in a row, each played to its end:
//       the cost of NewGame and of an idle tick over the first ten games and
//       over the last ten, and the resident memory on the way.
//   korvan_gameprobe memory
//       On the X server of DISPLAY. A hard game dealt and played to its end
//       with the window system painting between the steps; then the peak
//       resident memory. With KORVAN_PROBE_HOLD_SECONDS set, the process
//       then stays that long, for a look at its memory maps.
//   korvan_gameprobe board [SECONDS]
//       On the X server of DISPLAY. A hard game with three pairs found and
//       two faces open, held on screen for SECONDS (10) for a screenshot;
//       "board_ready" on stdout when it shows.
//
// Figures go to stdout as "name value" lines.
#include "Harness.h"

#include "side/HighscoreWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void flushFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// ---- paints ---------------------------------------------------------------

class PaintCounter : public QObject {
public:
    struct Tally {
        int events = 0;
        long long pixels = 0;
    };

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            Tally& t = tallies[watched];
            ++t.events;
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            for (const QRect& r : region)
                t.pixels += static_cast<long long>(r.width()) * r.height();
            // What was painted outside the seconds label, in the game
            // window's client coordinates.
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* client = Game->Client();
            if (widget && (widget == client || client->isAncestorOf(widget))) {
                const QRegion onClient = region.translated(widget->mapTo(client, QPoint(0, 0)));
                for (const QRect& r : onClient - QRegion(Game->lbl_Time.Widget()->geometry()))
                    outsideLabel += static_cast<long long>(r.width()) * r.height();
            } else {
                for (const QRect& r : region)
                    outsideLabel += static_cast<long long>(r.width()) * r.height();
            }
        }
        return false;
    }
    std::map<QObject*, Tally> tallies;
    long long outsideLabel = 0;
};

std::string nameOf(QObject* o)
{
    if (o == Game->Window())
        return "game-window";
    if (o == Game->Client())
        return "game-client";
    if (o == Game->MenuBar())
        return "game-menu";
    if (o == Game->img_BackGame.Widget())
        return "img_BackGame";
    if (o == Game->img_BackRight.Widget())
        return "img_BackRight";
    const std::pair<const platform::Label*, const char*> labels[] = {
        {&Game->lbl_Pkt, "lbl_Pkt"},   {&Game->lbl_Punkte, "lbl_Punkte"}, {&Game->lbl_Versuche, "lbl_Versuche"},
        {&Game->lbl_Klick, "lbl_Klick"}, {&Game->lbl_Zeit, "lbl_Zeit"},   {&Game->lbl_Time, "lbl_Time"},
        {&Game->lbl_Sek, "lbl_Sek"}};
    for (const auto& [label, name] : labels)
        if (o == label->Widget())
            return name;
    for (int n = 1; n <= 36; ++n)
        if (o == Game->Card(n).Widget()) {
            char name[16];
            std::snprintf(name, sizeof name, "img_Pic%02d", n);
            return name;
        }
    return std::string("other-") + o->metaObject()->className();
}

int runPaints()
{
    bench::StartProgram(true);
    Game->img_Pic01Click();
    flushFor(100);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    int ticks = 0;
    for (int second = 1; second <= 3; ++second) {
        ++bench::Now();
        for (int i = 0; i < 100; ++i) {
            bench::Tick();
            bench::Flush();
            ++ticks;
        }
    }
    qApp->removeEventFilter(&counter);
    bench::StopOnErrors("the idle ticks");

    int total = 0, label = 0;
    for (const auto& [object, tally] : counter.tallies) {
        const std::string name = nameOf(object);
        std::printf("paint %s %d %lld\n", name.c_str(), tally.events, tally.pixels);
        total += tally.events;
        if (name == "lbl_Time")
            label += tally.events;
    }
    std::printf("paints_ticks %d\n", ticks);
    std::printf("paints_total %d\n", total);
    std::printf("paints_seconds_label %d\n", label);
    std::printf("paints_others %d\n", total - label);
    std::printf("paints_outside_label_px %lld\n", counter.outsideLabel);
    std::printf("seconds_shown %s\n", Game->lbl_Time.Caption().c_str());
    return 0;
}

// ---- growth ---------------------------------------------------------------

// CPU time of the whole process: steadier than the wall clock on a busy
// machine.
double processCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int runGrowth(int games)
{
    bench::StartProgram(false);
    std::vector<double> newGameMs, newGameCpuMs, tickUs;
    long rssFirst = 0;
    std::vector<std::pair<int, long>> rssTrace;
    const auto started = Clock::now();
    for (int g = 1; g <= games; ++g) {
        ++bench::Now();
        const auto t0 = Clock::now();
        const double c0 = processCpuMs();
        Game->NewGame();
        newGameCpuMs.push_back(processCpuMs() - c0);
        newGameMs.push_back(bench::MsBetween(t0, Clock::now()));
        bench::Flush();
        // Idle ticks: the clock stands, nothing is open.
        Game->TimerTick();
        constexpr int ticks = 5000;
        const auto u0 = Clock::now();
        for (int i = 0; i < ticks; ++i)
            Game->TimerTick();
        tickUs.push_back(bench::MsBetween(u0, Clock::now()) * 1000.0 / ticks);
        bench::PlayToEnd(true);
        if (pairsFound != 18 || gamesPlayed != g) {
            std::fprintf(stderr, "korvan_gameprobe: game %d did not end as a full hard game\n", g);
            return 3;
        }
        if (g == 1)
            rssFirst = bench::StatusKb("VmRSS");
        // Resident memory along the way: a plateau is the allocator settling,
        // a steady climb is something kept per game.
        if (g == 1 || g == 10 || g == 100 || g % 250 == 0 || g == games)
            rssTrace.push_back({g, bench::StatusKb("VmRSS")});
    }
    // The first games and the last ten, each as median, minimum, maximum.
    const size_t k = std::min<size_t>(10, newGameMs.size());
    const auto stats = [](const char* name, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%s %.4f %.4f %.4f\n", name, median(v), v.front(), v.back());
    };
    std::printf("growth_games %d\n", games);
    std::printf("growth_games_played %d\n", gamesPlayed);
    stats("growth_newgame_first_ms", {newGameMs.begin(), newGameMs.begin() + k});
    stats("growth_newgame_last_ms", {newGameMs.end() - k, newGameMs.end()});
    stats("growth_newgame_first_cpu_ms", {newGameCpuMs.begin(), newGameCpuMs.begin() + k});
    stats("growth_newgame_last_cpu_ms", {newGameCpuMs.end() - k, newGameCpuMs.end()});
    stats("growth_tick_first_us", {tickUs.begin(), tickUs.begin() + k});
    stats("growth_tick_last_us", {tickUs.end() - k, tickUs.end()});
    std::printf("growth_rss_game1_kb %ld\n", rssFirst);
    std::printf("growth_rss_gameN_kb %ld\n", bench::StatusKb("VmRSS"));
    for (const auto& [g, kb] : rssTrace)
        std::printf("growth_rss_at %d %ld\n", g, kb);
    std::printf("growth_wall_s %.1f\n", bench::MsBetween(started, Clock::now()) / 1000.0);
    return 0;
}

// ---- memory ---------------------------------------------------------------

int runMemory()
{
    bench::StartProgram(false);
    flushFor(300);
    bench::PlayToEnd(true);
    flushFor(500);
    if (pairsFound != 18 || !Highscore->Visible()) {
        std::fprintf(stderr, "korvan_gameprobe: the hard game did not reach its end\n");
        return 3;
    }
    std::printf("memory_hwm_kb %ld\n", bench::StatusKb("VmHWM"));
    std::printf("memory_rss_kb %ld\n", bench::StatusKb("VmRSS"));
    std::printf("memory_platform %s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    // Held on screen a while when asked, for a look at the process's maps.
    if (const char* hold = std::getenv("KORVAN_PROBE_HOLD_SECONDS"))
        flushFor(std::atoi(hold) * 1000);
    return 0;
}

// ---- board ----------------------------------------------------------------

int runBoard(int seconds)
{
    bench::StartProgram(false);
    flushFor(300);
    for (int k = 1; k <= 3; ++k) {
        bench::Tick();
        bench::ClickCard(2 * k - 1);
        bench::ClickCard(2 * k);
        bench::Now() += 2;
        bench::Tick();
        for (int i = 0; i < 40; ++i)
            bench::Tick();
    }
    bench::ClickCard(7);
    bench::ClickCard(10);
    bench::StopOnErrors("the board");
    flushFor(500);
    std::printf("board_ready\n");
    std::fflush(stdout);
    flushFor(seconds * 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "paints" && mode != "growth" && mode != "memory" && mode != "board") {
        std::fprintf(stderr, "usage: korvan_gameprobe paints | growth [GAMES] | memory | board [SECONDS]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : mode == "board" ? 10 : 1000;
    bench::InitializeProcess(argc, argv, mode == "paints" || mode == "growth");
    const int rc = mode == "paints"   ? runPaints()
                   : mode == "growth" ? runGrowth(count)
                   : mode == "board"  ? runBoard(count)
                                      : runMemory();
    bench::Shutdown();
    return rc;
}
