// Starting, watching and ending Xvfb and the game.
#include "Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Starts the X server, window manager, weston and the game as child processes, waits until each
// server is ready, and ends them again. SpawnChild does every fork, and reap collects exit codes
// for the code that stops or watches a child. Constructors that wait for readiness end their child
// themselves before they throw, since no destructor runs for a half-built object. Weston and the
// game each get a scratch folder that holds their files and logs, and their processes are ended
// before it is deleted.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Yields the exit code once the child has ended, and nothing while it still runs or when waitpid
// fails. A death by signal is reported as a shell does it: SIGKILL, number 9, gives 137. The
// kernel hands out a child's status once, so a caller that needs it later must keep it.
std::optional<int> reap(pid_t pid, bool block)
{
    int status = 0;
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r != pid)
        return std::nullopt;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return std::nullopt;
}

// Asks politely, then insists; always reaps.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // 200 rounds of 10 ms give the child about two seconds to act on SIGTERM before SIGKILL, which
    // it cannot ignore; only then is it fine to block in reap.
    for (int i = 0; i < 200; ++i) {
        if (reap(pid, false))
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    reap(pid, true);
}

}  // namespace

// Returns the child's pid to the parent at once, without waiting for the exec. A program that
// cannot be started therefore shows up later, as a child that exits with 127, and not as an
// exception; only a failed fork throws.
pid_t SpawnChild(const ChildLaunch& launch)
{
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    std::vector<std::string> args = launch.args, env = launch.env;
    // These pointers lead into the strings of the local copies, so args and env must not change or
    // go away before the exec. Both arrays end in a null pointer, as exec requires.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string dir = launch.dir.string(), out = launch.out.string();
    const std::string err = launch.err.empty() ? out : launch.err.string();
    // Taken before the fork, so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork for " + args.at(0) + " failed");
    if (pid > 0) {
        // Parent and child both set the group, so it exists whichever of them runs first: EndGroup
        // may signal it right after this returns, and the child has it before the exec.
        if (launch.ownGroup)
            setpgid(pid, pid);
        return pid;
    }
    if (launch.ownGroup)
        setpgid(0, 0);
    // The kernel kills the child when its parent dies, so a crashed test leaves no servers behind.
    // A parent that died between the fork and this call sends no such signal; the changed parent
    // pid reveals that case.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        _exit(126);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With one path for both streams, they share one descriptor and thus one file position. Two
    // separate openings would write over each other's text.
    const int e = err == out ? o : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o >= 0)
        dup2(o, 1);
    if (e >= 0)
        dup2(e, 2);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when the exec failed. _exit leaves out the exit handlers and the buffered
    // output that the child inherited from the test.
    _exit(127);
}

// Signals every process in the group and waits up to about three seconds for the group to empty,
// then kills what is left. A group of 0 or less is ignored, so members still at -1 can be passed
// in.
void EndGroup(pid_t group, int signal)
{
    if (group <= 0)
        return;
    kill(-group, signal);
    for (int i = 0; i < 300; ++i) {
        // An ended but unreaped leader still counts as a member, and the test below would go on
        // finding the group. Signal 0 sends nothing; it only asks whether a member is left.
        reap(group, false);
        if (kill(-group, 0) != 0)
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(-group, SIGKILL);
    reap(group, true);
}

// Copies this process's environment less the variables given by full name or by the start of their
// name. The name "DISPLAY" leaves WAYLAND_DISPLAY in, while the prefix "QT_" drops
// QT_SCALE_FACTOR. With empty lists the copy is complete.
std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string> names,
                                            std::initializer_list<std::string> prefixes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string name = v.substr(0, v.find('='));
        const bool named = std::find(names.begin(), names.end(), name) != names.end();
        const bool prefixed = std::any_of(prefixes.begin(), prefixes.end(),
                                          [&](const std::string& p) { return name.starts_with(p); });
        if (!named && !prefixed)
            env.push_back(v);
    }
    return env;
}

// KORVAN_PROGRAM runs the tests against another build of the program, for
// instance an installed one.
fs::path ProgramPath()
{
    const char* other = std::getenv("KORVAN_PROGRAM");
    // A variable that is set but empty counts as not set.
    return other && *other ? fs::path(other) : fs::path(KORVAN_BB_PROGRAM);
}
fs::path DataSource() { return KORVAN_BB_DATA; }

// Lets Xvfb choose a free display number itself and report it through a pipe, so servers of tests
// that run side by side do not collide. A screen of "1280x1024" becomes "1280x1024x24", with 24
// bits of colour depth.
XServer::XServer(const std::string& screen)
{
    const std::string depth = screen + "x24";
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe for Xvfb failed");
    // Xvfb keeps only the end it writes to.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    try {
        pid_ = SpawnChild({.args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", depth, "-nolisten",
                                    "tcp", "-noreset"},
                           .env = EnvironmentWithout({})});
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    // With the parent's copy of the write end closed, an Xvfb that dies early ends the pipe: read
    // returns 0 and the loop stops without waiting out the 20 s.
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The newline marks the number as complete. Without it, a "1" read from "12\n" could pass for
    // the whole answer. "12\n" ends up as display ":12".
    while (number.empty() || number.back() != '\n') {
        // The time left is worked out anew for each byte, so the 20 s bound the whole report and
        // not each wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        stop(pid_);
        throw std::runtime_error("Xvfb did not report a display number within 20 s (is the package xvfb installed?)");
    }
    number.pop_back();
    display_ = ":" + number;
}

XServer::~XServer() { stop(pid_); }

namespace {

// Xlib's own handler ends the process on an error. A manager's window can vanish between two
// requests in managerName, and that must count as "no manager yet". The handler applies to the
// whole process and stays set after the constructor.
int quietErrors(Display*, XErrorEvent*) { return 0; }

// The window manager that manages the display's screen, by the name on its
// supporting window; empty while there is none.
std::string managerName(Display* dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    // Reads the check property of one window and gives the window it names, or 0. Xlib delivers
    // 32-bit items as longs, the size of a Window, hence the cast.
    auto windowProperty = [&](Window w) -> Window {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        Window found = 0;
        if (XGetWindowProperty(dpy, w, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success
            && data && n == 1)
            found = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return found;
    };
    const Window supporting = windowProperty(DefaultRootWindow(dpy));
    // The property on the root window outlives a manager that died; its
    // window names itself while the manager runs.
    if (!supporting || windowProperty(supporting) != supporting)
        return {};
    XTextProperty name{};
    // A manager that runs but gives no name still yields a non-empty text, because the caller
    // takes empty to mean that none runs.
    std::string text = "?";
    if (XGetTextProperty(dpy, supporting, &name, XInternAtom(dpy, "_NET_WM_NAME", False)) && name.value) {
        text.assign(reinterpret_cast<char*>(name.value), name.nitems);
        XFree(name.value);
    }
    return text;
}

}  // namespace

const char* WindowManager::Name(Kind kind)
{
    switch (kind) {
    case Kind::Mutter: return "Mutter";
    case Kind::KWin: return "KWin";
    case Kind::Bare: break;
    }
    return "none";
}

// Returns once a manager has announced itself on the screen, so windows opened afterwards are
// managed. Kind::Bare starts nothing.
WindowManager::WindowManager(Kind kind, const std::string& display)
{
    if (kind == Kind::Bare)
        return;
    XSetErrorHandler(quietErrors);
    Display* dpy = nullptr;
    // KWin started before the server answers restarts itself in a loop.
    const auto answerBy = std::chrono::steady_clock::now() + 10s;
    while (!(dpy = XOpenDisplay(display.c_str())) && std::chrono::steady_clock::now() < answerBy)
        std::this_thread::sleep_for(20ms);
    if (!dpy)
        throw std::runtime_error("the X server on " + display + " does not answer");

    const char* program = kind == Kind::Mutter ? "mutter" : "kwin_x11";
    std::vector<std::string> args = {"dbus-run-session", "--", program};
    if (kind == Kind::Mutter)
        args.push_back("--x11");
    args.push_back("--replace");
    // The old session bus address is left out because dbus-run-session provides a bus of its own.
    // The group of its own lets the runner, the bus and the manager be ended together.
    ChildLaunch launch{.args = args,
                   .env = EnvironmentWithout({"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"}),
                   .ownGroup = true};
    launch.env.push_back("DISPLAY=" + display);
    try {
        group_ = SpawnChild(launch);
    } catch (...) {
        XCloseDisplay(dpy);
        throw;
    }

    std::string name;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while ((name = managerName(dpy)).empty() && std::chrono::steady_clock::now() < deadline) {
        // The runner ending means that the manager is gone too, so waiting on is useless. With
        // group_ at -1, the EndGroup below does nothing instead of signalling a pid that has been
        // reaped.
        if (reap(group_, false)) {
            group_ = -1;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    XCloseDisplay(dpy);
    if (name.empty()) {
        EndGroup(group_, SIGKILL);
        throw std::runtime_error(std::string(Name(kind)) + " did not take over the screen within 30 s (is the package "
                                 + (kind == Kind::Mutter ? "mutter" : "kwin-x11") + " installed?)");
    }
}

// The whole group: the session runner, its bus and the window manager.
WindowManager::~WindowManager() { EndGroup(group_); }

// Runs weston without a real screen and returns when its socket file appears in the private
// runtime folder. Clients need both that folder and the socket's name to connect.
Compositor::Compositor()
{
    char tmpl[] = "/tmp/korvan-wl-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot make a scratch folder");
    scratch_ = tmpl;
    runtime_ = scratch_ / "runtime";
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    socket_ = "korvan-" + std::to_string(getpid());

    auto env = EnvironmentWithout({"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY", "HOME"});
    env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    env.push_back("HOME=" + scratch_.string());
    // --debug lets weston-screenshooter in; without the pixman renderer the
    // headless output shows nothing.
    pid_ = SpawnChild({.args = {"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket_,
                                "--width=1280", "--height=1024", "--idle-time=0", "--no-config", "--debug"},
                       .env = env,
                       .dir = scratch_,
                       .out = scratch_ / "weston.log"});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(runtime_ / socket_)) {
        if (reap(pid_, false) || std::chrono::steady_clock::now() >= deadline) {
            const std::string log = Log();
            stop(pid_);
            pid_ = -1;
            throw std::runtime_error("weston did not open its socket within 20 s (is the package weston installed?):\n"
                                     + log);
        }
        std::this_thread::sleep_for(20ms);
    }
}

Compositor::~Compositor()
{
    // Weston goes first, since its log, socket and home lie in the folder. The error code keeps a
    // failed removal from throwing out of the destructor.
    stop(pid_);
    std::error_code ec;
    fs::remove_all(scratch_, ec);
}

std::string Compositor::Log() const
{
    std::ifstream in(scratch_ / "weston.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs weston-screenshooter in a new, numbered folder, so a .png found there belongs to this shot
// and not to an earlier one. The result is an empty path when no picture was written; the file
// decides, not the exit code.
fs::path Compositor::Screenshot()
{
    const fs::path dir = scratch_ / ("shot" + std::to_string(++shots_));
    fs::create_directory(dir);
    auto env = EnvironmentWithout({"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY"});
    env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    env.push_back("WAYLAND_DISPLAY=" + socket_);
    const pid_t shooter =
        SpawnChild({.args = {"weston-screenshooter"}, .env = env, .dir = dir, .out = scratch_ / "screenshooter.log"});
    std::optional<int> code;
    // 1000 rounds of 10 ms allow the tool about ten seconds.
    for (int i = 0; i < 1000 && !(code = reap(shooter, false)); ++i)
        std::this_thread::sleep_for(10ms);
    if (!code)
        stop(shooter);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png")
            return e.path();
    return {};
}

// Builds a complete private installation and then starts the program in it. The order matters: the
// data is copied first, then files are removed, then prepare may change the folder, and the
// program starts last, so it sees the final state.
GameProcess::GameProcess(const std::string& display, Options options)
{
    char tmpl[] = "/tmp/korvan-bb-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot make a scratch folder");
    scratch_ = tmpl;
    work_ = scratch_ / options.folderName;
    fs::create_directories(work_);
    if (!fs::exists(DataSource() / "Sound" / "Click.wav"))
        throw std::runtime_error("no data files at " + DataSource().string());
    // The tests work on this copy, so removing or changing files leaves the source data as it was.
    fs::copy(DataSource(), work_ / "Data", fs::copy_options::recursive);
    // fs::remove returns false for a file that is not there. Treating that as an error keeps a
    // mistyped name from turning into a test that removes nothing.
    for (const auto& file : options.remove)
        if (!fs::remove(work_ / file))
            throw std::runtime_error("data file to remove not found: " + file);
    if (options.prepare)
        options.prepare(work_);

    const fs::path alsa = scratch_ / "asound.conf";
    std::string config = options.alsaConfig;
    // Puts the scratch folder's path in for each mark; 9 is the mark's length. "@SCRATCH@/out.raw"
    // becomes "/tmp/korvan-bb-Ab12Cd/out.raw". The loop ends because the path does not contain the
    // mark.
    for (size_t at; (at = config.find("@SCRATCH@")) != std::string::npos;)
        config.replace(at, 9, scratch_.string());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program can read it.
    std::ofstream(alsa) << config;
    const fs::path runtime = scratch_ / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    const fs::path home = scratch_ / "home";
    fs::create_directory(home);

    // The environment of the test without what would change the program's
    // looks (Qt's settings), with a home of its own,
    // the display or compositor, the sound set-up and the platform chosen
    // here.
    const bool wayland = options.platform == "wayland";
    // Every QT_ variable: scale, style, theme, font resolution, decorations
    // and whatever else Qt reads from the environment.
    std::vector<std::string> env =
        EnvironmentWithout({"DISPLAY", "ALSA_CONFIG_PATH", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "HOME"}, {"QT_"});
    env.push_back("QT_QPA_PLATFORM=" + options.platform);
    // A Wayland client looks for the socket by name inside XDG_RUNTIME_DIR, so it must get the
    // compositor's folder. Under X the program has a private one.
    if (wayland) {
        env.push_back("WAYLAND_DISPLAY=" + options.waylandDisplay);
        env.push_back("XDG_RUNTIME_DIR=" + options.waylandRuntime);
    } else {
        env.push_back("DISPLAY=" + display);
        env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    }
    env.push_back("HOME=" + home.string());
    env.push_back("ALSA_CONFIG_PATH=" + alsa.string());
    // The caller's variables come last and replace those set above. Each must read NAME=value: the
    // equals sign is part of the comparison, so "HOME=/x" replaces HOME but leaves a HOMEPAGE
    // alone.
    for (const std::string& variable : options.env) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.starts_with(name); });
        env.push_back(variable);
    }
    pid_ = SpawnChild({.args = {ProgramPath().string()},
                       .env = env,
                       .dir = work_,
                       .out = scratch_ / "stdout.txt",
                       .err = scratch_ / "stderr.txt"});
}

// Kills without asking, since a test that cares about a clean exit has already waited for it. The
// folder stays when keep_ is set.
GameProcess::~GameProcess()
{
    if (Running()) {
        kill(pid_, SIGKILL);
        reap(pid_, true);
    }
    std::error_code ec;
    if (!keep_)
        fs::remove_all(scratch_, ec);
}

// Keeps the code in exitCode_, because a second waitpid could not deliver it again; later calls
// return it at once. The child is checked at least once, so a timeout of 0 ms is a plain look.
std::optional<int> GameProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitCode_) {
        exitCode_ = reap(pid_, false);
        if (exitCode_ || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(10ms);
    }
    return exitCode_;
}

// May itself reap the child. The exit code is not lost, as WaitForExit stores it.
bool GameProcess::Running() { return !WaitForExit(0ms).has_value(); }

std::string GameProcess::Stderr() const
{
    std::ifstream in(scratch_ / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Asks at least once, even with a bound of 0, and once more after the last sleep. It can thus
// overrun the bound by one pause plus the time that done takes. What done stores in captured
// variables is from its latest call.
bool Poll(std::chrono::milliseconds bound, const std::function<bool()>& done, std::chrono::milliseconds every)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
}
