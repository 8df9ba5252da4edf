// Child processes of the black-box tests: a private X server and the game
// itself, each killed when its owner goes away, also when the test fails or
// the test process dies.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// How a test starts a child process. Every child dies with the test
// process, whatever way that ends, so that no server or game outlives a
// crashed or killed test.
struct ChildLaunch {
    std::vector<std::string> args{};  // the program (searched on PATH) and its arguments
    std::vector<std::string> env{};   // its whole environment, as NAME=value
    std::filesystem::path dir{};      // its working folder; empty: the test's own
    std::filesystem::path out = "/dev/null";  // where its output goes
    std::filesystem::path err{};      // where its errors go; empty: with its output
    // A process group of its own, so that ending the group ends whatever
    // the child started (a D-Bus daemon, a sound server).
    bool ownGroup = false;
};
// Starts the child; throws when it can't be started at all.
pid_t SpawnChild(const ChildLaunch& launch);
// Ends a child started with ownGroup and everything in its group: the signal
// first, then SIGKILL after three seconds; always reaps the child.
void EndGroup(pid_t group, int signal = SIGTERM);
// The test's own environment without the variables named and without any
// whose name begins with one of the prefixes.
std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string> names,
                                            std::initializer_list<std::string> prefixes = {});

// Asks done() every `every` until it is true (true) or `bound` has passed
// (false).
bool Poll(std::chrono::milliseconds bound, const std::function<bool()>& done,
          std::chrono::milliseconds every = std::chrono::milliseconds(15));

// Xvfb on a display number it picks itself (-displayfd), so that tests can
// run beside each other and beside other X servers.
class XServer {
public:
    // `screen` is the screen's size, "1280x1024" by default.
    explicit XServer(const std::string& screen = "1280x1024");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A window manager on a display, in a D-Bus session of its own as a desktop
// session gives it, started with dbus-run-session. The whole process group
// (session runner, bus, window manager) ends with the object.
class WindowManager {
public:
    enum class Kind { Bare, Mutter, KWin };

    // Starts it once the X server answers and returns when it manages the
    // screen (the root window names it as the supporting window manager).
    WindowManager(Kind kind, const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    static const char* Name(Kind kind);

private:
    pid_t group_ = -1;
};

inline void PrintTo(WindowManager::Kind kind, std::ostream* os) { *os << WindowManager::Name(kind); }

// A Wayland compositor without a screen (weston's headless backend, drawn
// in software so that screenshots work), on a socket of its own in a private
// runtime folder.
class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    const std::string& Socket() const { return socket_; }
    std::string RuntimeDir() const { return runtime_.string(); }
    // Takes a screenshot of the whole output with weston-screenshooter and
    // returns the PNG file's path; empty when none was made within 10 s.
    std::filesystem::path Screenshot();
    std::string Log() const;

private:
    std::filesystem::path scratch_;
    std::filesystem::path runtime_;
    std::string socket_;
    pid_t pid_ = -1;
    int shots_ = 0;
};

// One run of the game in a working folder of its own that holds a copy of
// Data/. Output goes to files in that folder.
class GameProcess {
public:
    struct Options {
        // Name of the working folder inside the scratch folder; a long name
        // makes every full path the program reports long.
        std::string folderName = "play";
        // Data files (relative to the working folder) removed before start.
        std::vector<std::string> remove;
        // Contents of the ALSA configuration the program sees, with
        // @SCRATCH@ standing for the scratch folder. Empty: no sound device
        // at all.
        std::string alsaConfig;
        // The program's platform plugin; "xcb" on the X display.
        std::string platform = "xcb";
        // For the Wayland platform: the compositor's socket and the
        // XDG_RUNTIME_DIR it lies in.
        std::string waylandDisplay;
        std::string waylandRuntime;
        // Further variables of the program's environment, NAME=value; each
        // takes the place of one the test's environment has by that name.
        std::vector<std::string> env;
        // Runs on the working folder once Data/ is in it, before the
        // program starts: to put something of its own in a file's place.
        std::function<void(const std::filesystem::path& work)> prepare;
    };

    GameProcess(const std::string& display, Options options);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit code once the process has ended within the time given; no
    // value while it still runs. A death by signal counts as code 128 + n.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();

    // The program's process, for a look into /proc.
    pid_t Pid() const { return pid_; }
    const std::filesystem::path& WorkDir() const { return work_; }
    std::string Stderr() const;
    // Keep the scratch folder after the run, for a look at a failure.
    void KeepFiles() { keep_ = true; }

private:
    std::filesystem::path scratch_;
    std::filesystem::path work_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    bool keep_ = false;
};

// Where the program and its data live, as the build tells us.
std::filesystem::path ProgramPath();
std::filesystem::path DataSource();
