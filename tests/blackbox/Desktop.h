// The tests' view of an X display: the top-level windows as the server knows
// them, screenshots of what is shown, and mouse and keys through XTest.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <map>
#include <set>
#include <string>
#include <vector>

struct _XDisplay;

struct TopLevel {
    unsigned long id = 0;
    std::string name;  // _NET_WM_NAME, else WM_NAME
    bool mapped = false;
    bool popup = false;  // override-redirect: menus, tool tips
    QRect rect;          // the window's own area (menu bar and client area) on the screen
    // The outer corner and size of the frame a window manager put around it
    // (its _NET_FRAME_EXTENTS); the window's own area without a manager.
    QRect frame;
};

class Desktop {
public:
    explicit Desktop(const std::string& display);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The name of the window manager that manages the screen; empty
    // without one.
    std::string WindowManager();

    // The top-level windows, mapped or not, bottom to top: without a window
    // manager every child of the root window; with one the windows it
    // manages (_NET_CLIENT_LIST_STACKING, which frames do not hide), then
    // the popups.
    std::vector<TopLevel> TopLevels();
    // The window the window manager has made active (_NET_ACTIVE_WINDOW).
    unsigned long ActiveWindow();
    // The mapped ones that are not popups.
    std::vector<TopLevel> Windows();

    // The window manager has the window in front of all others it manages
    // and has made it the active one.
    bool InFront(unsigned long window);
    // The screen shows the window as the program drew it: a compositing
    // window manager has painted it.
    bool OnScreen(unsigned long window);
    // The window is mapped and all its ancestors too, so X shows it.
    bool Viewable(unsigned long window);
    // Whether keys go to the window or one inside it (XGetInputFocus).
    bool HasKeyboard(unsigned long window);
    // Sends the program that owns the window a _NET_WM_PING and tells
    // whether its answer came back within the bound. The answer proves that
    // the program has handled every event X queued for it before the ping,
    // its window's mapping and exposure included.
    bool Ping(unsigned long window, int boundMs);

    // Every window other than a popup that was mapped since this connection
    // was opened, also those that are gone again, in the order of mapping.
    const std::vector<TopLevel>& EverMapped();

    // What the screen shows in the rectangle (clipped to the screen).
    QImage Grab(const QRect& r);
    QImage GrabAll();
    // The window's own pixels, as the program drew them: under a compositing
    // window manager these may differ from what the screen shows.
    QImage GrabOwn(unsigned long window);

    void Click(QPoint at);
    void MoveTo(QPoint at);
    // Presses the left button at `from`, moves the pointer in steps to `to`
    // and lets go there, as a hand drags a window by its title bar.
    void Drag(QPoint from, QPoint to);
    // A key by its X name ("Return", "Right", "Escape").
    void Key(const char* name);
    // What a window manager sends when the user closes a window.
    void SendDelete(unsigned long window);
    // What a task bar or pager sends to the window manager to close a
    // window (_NET_CLOSE_WINDOW on the root window).
    void SendNetClose(unsigned long window);
    // The actions the window manager allows on a window
    // (_NET_WM_ALLOWED_ACTIONS, without the "_NET_WM_ACTION_" prefix).
    std::vector<std::string> AllowedActions(unsigned long window);

    // A stand-in for a desktop's panel: a dock window across the top of the
    // screen that reserves `height` pixels (_NET_WM_STRUT). It lasts as long
    // as this connection.
    void AddPanel(int height);
    // The area the window manager leaves to windows (_NET_WORKAREA of the
    // first desktop); the whole screen without one.
    QRect WorkArea();

    // Text listing the mapped windows, for failure messages.
    std::string Describe();

private:
    void pump();
    // The managed window at or inside a root child, 0 when there is none.
    unsigned long clientIn(unsigned long w);
    // A WM_PROTOCOLS message to the program that owns the window.
    void sendProtocol(unsigned long window, const char* protocol, long stamp);
    bool describeManaged(unsigned long w, TopLevel& out);

    _XDisplay* dpy_;
    unsigned long root_;
    int width_ = 0;
    int height_ = 0;
    std::vector<TopLevel> everMapped_;
    std::vector<unsigned long> panels_;  // the test's own stand-ins, not the program's
    std::map<unsigned long, unsigned long> reparentedInto_;  // frame → the window put into it
    std::set<long> pongs_;                                    // timestamps of answered pings
    long pingStamp_ = 1;
};
