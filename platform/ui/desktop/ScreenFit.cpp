// Choosing one scale for every window when the screen is too small.
#include "ScreenFit.h"

#include "TitleBar.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// Room left for a window manager's frame before any window exists to
// measure it: title bars of common desktops are 30 to 45 pixels high.
constexpr int FrameAllowanceHeight = 48;
constexpr int FrameAllowanceWidth = 8;
// Where the program draws its own title bar (Wayland without server-side
// decorations), the bar is its frame: it is not known before the first
// window shows, and it does not shrink with the windows, so the same
// allowance has to hold it.
static_assert(TitleBar::BarHeight <= FrameAllowanceHeight, "the program's own title bar must fit the frame allowance");
// Where the window system does not tell the free area (Wayland: the output
// is reported whole), room for a desktop's panel, top or bottom: the common
// ones are 24 to 44 pixels high.
constexpr int PanelAllowance = 48;

// Whether a window manager will draw frames around the windows. On a bare X
// server a window is exactly its own area; on Wayland the compositor's
// frame, or where it draws none the program's own title bar, adds one.
bool framesDrawn()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return true;
    ::Display* display = x11->display();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                            &type, &format, &count, &after, &data) == Success &&
                         type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return managed;
}

double scale = 1.0;
double playerScale = 0.0;  // a QT_SCALE_FACTOR below 1, taken over from Qt

bool set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

double ScreenScale() { return scale; }

double SharpestScreenRatio()
{
    qreal ratio = 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return ratio;
}

void SetScreenScale(double factor) { scale = factor > 0 ? factor : 1.0; }

int Scaled(int layoutPixels)
{
    if (scale == 1.0)
        return layoutPixels;
    return static_cast<int>(std::lround(layoutPixels * scale));
}

void TakeOverQtScale()
{
    const char* value = std::getenv("QT_SCALE_FACTOR");
    if (!value || !*value)
        return;
    char* end = nullptr;
    const double factor = std::strtod(value, &end);
    const bool number = end != value && *end == '\0' && std::isfinite(factor);
    // Qt takes 0 or a negative factor as it comes (a window of a pixel, or
    // one of 65216 pixels at -400, -400) and any large one too: what no
    // screen can show is treated as unset, and the fit decides.
    if (!number || factor <= 0.0 || factor > MaxQtScale) {
        unsetenv("QT_SCALE_FACTOR");
        return;
    }
    if (factor < 1.0) {
        playerScale = std::max(0.25, factor);
        unsetenv("QT_SCALE_FACTOR");
    }
}

double FitFactor(const WindowExtent& largest, const ScreenRoom& room)
{
    // Position, client area and menu line shrink with the factor; the
    // window manager's frame does not.
    const double scaledWidth = largest.left + largest.clientWidth;
    const double scaledHeight = largest.top + largest.clientHeight + (largest.hasMenu ? room.menuHeight : 0);
    if (scaledWidth <= 0 || scaledHeight <= 0)
        return 1.0;
    const double byWidth = (room.width - room.frameWidth) / scaledWidth;
    const double byHeight = (room.height - room.frameHeight) / scaledHeight;
    const double factor = std::min(byWidth, byHeight);
    if (factor >= 1.0)
        return 1.0;
    // A screen too small for any sensible size still gets a legible window.
    return std::max(0.25, std::floor(factor * 100.0) / 100.0);
}

double FitFactorOn(const WindowExtent& largest, const Desktop& desktop)
{
    ScreenRoom room;
    room.width = desktop.freeWidth;
    room.height = desktop.freeHeight;
    room.menuHeight = desktop.menuHeight;
    WindowExtent window = largest;
    if (desktop.compositorPlaces) {
        room.height -= PanelAllowance;
        window.left = 0;
        window.top = 0;
    }
    if (desktop.framesDrawn) {
        room.frameWidth = FrameAllowanceWidth;
        room.frameHeight = FrameAllowanceHeight;
    }
    return FitFactor(window, room);
}

bool CompositorPlacesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

double FitLargestWindow(const WindowExtent& largest)
{
    double factor = 1.0;
    if (playerScale > 0.0) {
        factor = playerScale;
    } else if (!set("QT_SCALE_FACTOR") && !set("QT_SCREEN_SCALE_FACTORS")) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 1.0;
        const QRect free = screen->availableGeometry();
        Desktop desktop;
        desktop.freeWidth = free.width();
        desktop.freeHeight = free.height();
        desktop.compositorPlaces = CompositorPlacesWindows();
        desktop.framesDrawn = framesDrawn();
        // A menu line is its font's line plus the menu's own margins.
        desktop.menuHeight = QFontMetrics(QApplication::font()).height() + 8;
        factor = FitFactorOn(largest, desktop);
    }
    if (factor >= 1.0)
        return 1.0;
    SetScreenScale(factor);
    // Menus, message boxes and every other text in the program's own font
    // shrink with the windows.
    QFont font = QApplication::font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    QApplication::setFont(font);
    return factor;
}

}  // namespace platform
