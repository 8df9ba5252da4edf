// The tests' view of an X display: the top-level windows as the server knows
// them, screenshots of what is shown, and mouse and keys through XTest.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

struct _XDisplay;

struct TopLevel {
    unsigned long id = 0;
    std::string name;  // _NET_WM_NAME, else WM_NAME
    bool mapped = false;
    bool popup = false;  // override-redirect: menus, tool tips
    QRect rect;          // on the screen
};

class Desktop {
public:
    explicit Desktop(const std::string& display);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Every child of the root window, mapped or not, bottom to top.
    std::vector<TopLevel> TopLevels();
    // The mapped ones that are not popups.
    std::vector<TopLevel> Windows();

    // Every window other than a popup that was mapped since this connection
    // was opened, also those that are gone again, in the order of mapping.
    const std::vector<TopLevel>& EverMapped();

    // What the screen shows in the rectangle (clipped to the screen).
    QImage Grab(const QRect& r);
    QImage GrabAll();

    void Click(QPoint at);
    // A key by its X name ("Return", "Right", "Escape").
    void Key(const char* name);
    // What a window manager sends when the user closes a window.
    void SendDelete(unsigned long window);

    // Text listing the mapped windows, for failure messages.
    std::string Describe();

private:
    void pump();

    _XDisplay* dpy_;
    unsigned long root_;
    int width_ = 0;
    int height_ = 0;
    std::vector<TopLevel> everMapped_;
};
