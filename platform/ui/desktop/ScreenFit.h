// Fitting the program to a small screen: when the largest window the program
// will show does not fit the screen's free area, every window is shown at one
// smaller scale, as a screen of a lower device pixel ratio would show it:
// positions, sizes, fonts and pictures all in the same proportion. The
// windows' own layout stays in its pixels at 96 dpi; only what reaches the
// screen is scaled.
#pragma once

namespace platform {

// The largest window the program shows: where its design puts it and its
// client area below the menu line, in layout pixels.
struct WindowExtent {
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    bool hasMenu = false;
};

// What the screen offers, in the window system's logical pixels.
struct ScreenRoom {
    int width = 0;  // the free area that panels and docks leave
    int height = 0;
    int menuHeight = 0;   // a menu line in the program's font
    int frameWidth = 0;   // room for a window manager's frame: both sides
    int frameHeight = 0;  // together, and title bar with bottom edge
};

// The factor (at most 1) at which the window and its frame fit the room;
// 1 when it fits as it is. Rounded down to hundredths, so that it fits.
double FitFactor(const WindowExtent& largest, const ScreenRoom& room);

// What the window system tells of the desktop the windows go on.
struct Desktop {
    int freeWidth = 0;  // the free area the window system reports
    int freeHeight = 0;
    bool compositorPlaces = false;  // see CompositorPlacesWindows
    bool framesDrawn = false;       // a window manager's frame, or the program's own title bar
    int menuHeight = 0;             // a menu line in the program's font
};

// The factor for the largest window on that desktop: the room it leaves
// once frames, and where the compositor hides them the panels, have theirs.
double FitFactorOn(const WindowExtent& largest, const Desktop& desktop);

// Whether the compositor places the windows and hides the panels from the
// program (Wayland). Then the windows' designed places mean nothing: a
// window may land anywhere, and the program cannot move one.
bool CompositorPlacesWindows();

// Looks at the primary screen and, when the largest window does not fit,
// shows every window at the factor that makes it fit. Where the compositor
// places the windows and keeps the panels to itself (Wayland), the window
// is taken at the screen's top-left corner and room is left for a panel. A scale the player
// set for Qt wins: QT_SCALE_FACTOR below 1 is taken over as this factor
// (Qt's own scaling draws widgets wrongly below 1), any other value or
// QT_SCREEN_SCALE_FACTORS leaves the choice to Qt. Call once, after the
// window system is set up and before the first window is created. Returns
// the factor in effect.
double FitLargestWindow(const WindowExtent& largest);

// The factor every window is shown at, and the conversion of layout pixels
// to shown pixels. Without a fit both are the identity.
double ScreenScale();
// Called before Qt reads its environment: a QT_SCALE_FACTOR below 1 is
// taken out of Qt's hands and kept for FitLargestWindow; one that is no
// number, 0, negative or above MaxQtScale is removed, as if never set.
void TakeOverQtScale();
// The largest scale the player may ask of Qt: the hard game with a full
// tray is then 3500 pixels wide, as much as the widest screens have.
constexpr double MaxQtScale = 4.0;
void SetScreenScale(double factor);
int Scaled(int layoutPixels);

// The highest device pixel ratio among the screens present, at least 1:
// a picture made for the screen needs no more pixels than this.
double SharpestScreenRatio();

}  // namespace platform
