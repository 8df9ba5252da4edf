// Starts a program on the X server named by DISPLAY and measures it from
// outside, the way a player meets it.
//
//   korvan_xprobe map [--hwm-after MS] -- CMD...
//       Time from process start (the fork) to the MapNotify of its first
//       window, seen on the root window's SubstructureNotify, and the CPU
//       time it had used by then; optionally the peak resident memory MS
//       milliseconds later.
//   korvan_xprobe idle [--game] [--seconds N] -- CMD...
//       CPU time the program uses while it sits still for N seconds. With
//       --game it first clicks "Starten" in the start window and turns one
//       card of the easy board, so the game sits with one card open.
//
// Figures go to stdout as "name value" lines; the program's own output is
// discarded unless KORVAN_XPROBE_VERBOSE is set.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "korvan_xprobe: %s\n", message.c_str());
    std::exit(2);
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

pid_t launch(char** argv)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        if (!std::getenv("KORVAN_XPROBE_VERBOSE")) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        sleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

long windowPid(Display* dpy, Window w)
{
    const Atom prop = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Waits for a top-level window of `pid` other than `except` to be mapped.
// Returns the window; *at receives the moment the event arrived.
Window waitForMap(Display* dpy, pid_t pid, Window except, Clock::time_point* at, int timeoutMs = 20000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != MapNotify || ev.xmap.override_redirect || ev.xmap.window == except)
                continue;
            const auto when = Clock::now();
            // Qt names its process on the window; other clients' windows are
            // not ours to time.
            const long owner = windowPid(dpy, ev.xmap.window);
            if (owner != -1 && owner != pid)
                continue;
            if (at)
                *at = when;
            return ev.xmap.window;
        }
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0)
            return 0;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            fail("the program ended before it showed a window");
        poll(&pfd, 1, std::min(left, 200));
    }
}

struct Geometry {
    int x, y;
    unsigned w, h;
};

Geometry geometryOf(Display* dpy, Window w)
{
    Window root, child;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
    int rx, ry;
    XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child);
    return {rx, ry, width, height};
}

void click(Display* dpy, int x, int y)
{
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XFlush(dpy);
    sleepMs(60);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XFlush(dpy);
    sleepMs(30);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
}

// The pixels of a screen rectangle, to see whether a click changed them.
std::vector<unsigned long> grab(Display* dpy, int x, int y, int w, int h)
{
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, w, h, AllPlanes, ZPixmap);
    std::vector<unsigned long> px;
    if (!img)
        return px;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            px.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return px;
}

long kbField(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    return -1;
}

// utime + stime in clock ticks, all threads.
long long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos)
        fail("cannot read /proc/<pid>/stat");
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields after the name start at field 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

// Time on the CPU in nanoseconds, summed over the live threads: the
// scheduler's own account, finer than the clock ticks of stat.
long long schedNs(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    long long sum = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream in(dir + "/" + e->d_name + "/schedstat");
            long long ns = 0;
            if (in >> ns)
                sum += ns;
        }
        closedir(d);
    }
    return sum;
}

Display* openDisplay()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        fail("cannot open the display (DISPLAY unset or no server)");
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor))
        fail("the X server lacks the XTEST extension");
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    return dpy;
}

int runMap(int hwmAfterMs, char** cmd)
{
    Display* dpy = openDisplay();
    const auto t0 = Clock::now();
    const pid_t pid = launch(cmd);
    Clock::time_point mapped;
    if (!waitForMap(dpy, pid, 0, &mapped)) {
        stop(pid);
        fail("no window was mapped within 20 s");
    }
    // CPU the program spent up to the map, all its threads: unlike the wall
    // time it does not count the waits that other work on the machine causes.
    const long long cpu = schedNs(pid);
    std::printf("map_ms %.3f\n", std::chrono::duration<double, std::milli>(mapped - t0).count());
    std::printf("map_cpu_ms %.3f\n", cpu / 1e6);
    if (hwmAfterMs > 0) {
        sleepMs(hwmAfterMs);
        std::printf("hwm_kb %ld\n", kbField(pid, "VmHWM"));
        std::printf("rss_kb %ld\n", kbField(pid, "VmRSS"));
    }
    stop(pid);
    XCloseDisplay(dpy);
    return 0;
}

int runIdle(bool game, int seconds, char** cmd)
{
    Display* dpy = openDisplay();
    const pid_t pid = launch(cmd);
    Clock::time_point mapped;
    const Window first = waitForMap(dpy, pid, 0, &mapped);
    if (!first) {
        stop(pid);
        fail("no window was mapped within 20 s");
    }
    // X drops a click that comes right after the window appears.
    sleepMs(400);
    if (game) {
        // The start window: its menu line lies above a 388 × 243 client area;
        // "Starten" covers client x 72 … 316, y 120 … 155.
        const Geometry start = geometryOf(dpy, first);
        const int menu = static_cast<int>(start.h) - 243;
        click(dpy, start.x + 72 + 122, start.y + menu + 120 + 17);
        const Window board = waitForMap(dpy, pid, first, nullptr, 10000);
        if (!board) {
            stop(pid);
            fail("\"Starten\" did not open the game window");
        }
        sleepMs(500);
        // Easy board: client height 516, every cell of the 4 × 4 grid holds a
        // card; cell (1, 1) has its corner at client (127, 127).
        const Geometry g = geometryOf(dpy, board);
        const int menu2 = static_cast<int>(g.h) - 516;
        const int cx = g.x + 127, cy = g.y + menu2 + 127;
        const auto before = grab(dpy, cx, cy, 100, 100);
        click(dpy, cx + 50, cy + 50);
        sleepMs(300);
        const auto after = grab(dpy, cx, cy, 100, 100);
        long changed = 0;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            changed += before[i] != after[i];
        std::printf("card_changed_px %ld\n", changed);
        if (changed == 0) {
            stop(pid);
            fail("the click on the board turned no card");
        }
    }
    sleepMs(1000);
    const long long t0 = cpuTicks(pid);
    const long long s0 = schedNs(pid);
    const auto w0 = Clock::now();
    sleepMs(seconds * 1000);
    const long long t1 = cpuTicks(pid);
    const long long s1 = schedNs(pid);
    const double wall = msSince(w0);
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("cpu_ms %.1f\n", (t1 - t0) * 1000.0 / hz);
    std::printf("sched_ms %.3f\n", (s1 - s0) / 1e6);
    std::printf("wall_ms %.1f\n", wall);
    std::printf("hwm_kb %ld\n", kbField(pid, "VmHWM"));
    stop(pid);
    XCloseDisplay(dpy);
    return 0;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: korvan_xprobe map [--hwm-after MS] -- CMD...\n"
                 "       korvan_xprobe idle [--game] [--seconds N] -- CMD...\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        usage();
    const std::string mode = argv[1];
    int hwmAfter = 0, seconds = 10;
    bool game = false;
    int i = 2;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--hwm-after" && i + 1 < argc)
            hwmAfter = std::atoi(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (a == "--game")
            game = true;
        else
            usage();
    }
    if (i >= argc)
        usage();
    signal(SIGPIPE, SIG_IGN);
    if (mode == "map")
        return runMap(hwmAfter, argv + i);
    if (mode == "idle")
        return runIdle(game, seconds, argv + i);
    usage();
}
