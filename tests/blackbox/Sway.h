// A wlroots compositor (sway) without a screen, with one output of a given
// size, and the program on it on Qt's Wayland platform. The tests see what
// the compositor knows (its window tree: app ids, places, focus, stacking)
// and what it shows (grim), and act through a virtual pointer and a virtual
// keyboard, as a person with a mouse and keys would.
//
// sway refuses to run as root: as root everything here runs as the
// unprivileged user "nobody", in a scratch folder it may read, with a
// runtime folder of its own.
#pragma once

#include <QImage>
#include <QRect>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A window as sway has it.
struct SwayWindow {
    std::string appId;
    std::string title;
    QRect rect;      // the window's own surface (menu bar and client area)
    QRect frame;     // with sway's title bar
    bool focused = false;
    int stacking = 0;  // place among the floating windows, bottom first
};

class Sway {
public:
    // The output's size, "1366x768".
    explicit Sway(const std::string& output);
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Starts weston as a window of sway (its Wayland backend, drawn in
    // software), with an output of the size given: weston decorates no
    // window, and sway's virtual mouse and keyboard reach weston's windows
    // through it. The program then starts on weston; sway's pictures show
    // weston's output where sway puts weston's window. Returns once weston
    // takes clients.
    void NestWeston(int width, int height);
    std::string WestonLog() const;

    // Starts the program from a copy of the program and of Data/; returns
    // once it runs.
    void StartProgram();
    bool ProgramRunning();
    // The exit code within the bound; none while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds bound);
    std::string ProgramStderr() const;

    // The program's windows, bottom first.
    std::vector<SwayWindow> Windows();
    std::optional<SwayWindow> Window(const std::string& title);

    QImage Shot();
    // Saves the whole output for a look afterwards; returns the path.
    std::string Keep(const std::string& name);

    void Click(QPoint at);
    // The pointer alone: to a place, and the left button down or up there.
    void Move(QPoint at);
    void Press();
    void Release();
    // A key or combination as wtype takes it: "F1", "ctrl+n".
    void Key(const std::string& keys);

    std::string Log() const;

private:
    pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir, const std::string& out,
                int* stdinPipe = nullptr, int* stdoutPipe = nullptr);
    std::string run(const std::vector<std::string>& argv);
    std::string pointer(const std::string& line);
    // Sends a line to the virtual pointer; throws unless it answers "ok".
    void pointerDoes(const std::string& line);

    std::filesystem::path scratch_;
    std::filesystem::path runtime_;
    int width_ = 0;
    int height_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::vector<std::string> env_;
    pid_t sway_ = -1;
    pid_t weston_ = -1;
    std::string westonDisplay_;
    pid_t program_ = -1;
    std::optional<int> exitCode_;
    pid_t pointer_ = -1;
    int pointerIn_ = -1;
    int pointerOut_ = -1;
    int shots_ = 0;
};
