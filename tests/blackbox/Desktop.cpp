// Xlib and XTest behind the Desktop class.
#include "Desktop.h"

#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// Windows come and go while we look at them; a request on a window that
// has just gone must not end the test process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

std::string nameOf(Display* dpy, Window w)
{
    XTextProperty prop{};
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    if (XGetTextProperty(dpy, w, &prop, netName) && prop.value && prop.nitems) {
        std::string s(reinterpret_cast<char*>(prop.value), prop.nitems);
        XFree(prop.value);
        return s;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        std::string s = name;
        XFree(name);
        return s;
    }
    return {};
}

bool describe(Display* dpy, Window w, TopLevel& out)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a))
        return false;
    out.id = w;
    out.mapped = a.map_state == IsViewable;
    out.popup = a.override_redirect;
    out.rect = QRect(a.x, a.y, a.width, a.height);
    out.name = nameOf(dpy, w);
    return true;
}

}  // namespace

Desktop::Desktop(const std::string& display)
{
    XSetErrorHandler(ignoreErrors);
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot open X display " + display);
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
    root_ = DefaultRootWindow(dpy_);
    width_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
    height_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
    // Every mapping of a top-level window reaches us as an event, so that a
    // window that shows only briefly is still seen.
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    XSync(dpy_, False);
}

Desktop::~Desktop() { XCloseDisplay(dpy_); }

void Desktop::pump()
{
    XSync(dpy_, False);
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type != MapNotify || e.xmap.override_redirect)
            continue;
        TopLevel t;
        t.id = e.xmap.window;
        describe(dpy_, e.xmap.window, t);
        t.mapped = true;
        everMapped_.push_back(t);
    }
}

std::vector<TopLevel> Desktop::TopLevels()
{
    pump();
    std::vector<TopLevel> all;
    Window rootRet, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n))
        return all;
    for (unsigned int i = 0; i < n; ++i) {
        TopLevel t;
        if (describe(dpy_, children[i], t))
            all.push_back(t);
    }
    if (children)
        XFree(children);
    return all;
}

std::vector<TopLevel> Desktop::Windows()
{
    std::vector<TopLevel> shown;
    for (const auto& t : TopLevels())
        if (t.mapped && !t.popup)
            shown.push_back(t);
    return shown;
}

const std::vector<TopLevel>& Desktop::EverMapped()
{
    pump();
    return everMapped_;
}

QImage Desktop::Grab(const QRect& wanted)
{
    const QRect r = wanted.intersected(QRect(0, 0, width_, height_));
    if (r.isEmpty())
        return {};
    XImage* img = XGetImage(dpy_, root_, r.x(), r.y(), r.width(), r.height(), AllPlanes, ZPixmap);
    if (!img)
        return {};
    QImage out(r.width(), r.height(), QImage::Format_RGB32);
    const bool plain = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00
                       && img->blue_mask == 0xff && img->byte_order == LSBFirst;
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (plain) {
            const auto* src = reinterpret_cast<const uint32_t*>(img->data + y * img->bytes_per_line);
            for (int x = 0; x < r.width(); ++x)
                line[x] = 0xff000000u | src[x];
        } else {
            for (int x = 0; x < r.width(); ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                line[x] = qRgb((p & img->red_mask) >> 16, (p & img->green_mask) >> 8, p & img->blue_mask);
            }
        }
    }
    XDestroyImage(img);
    return out;
}

QImage Desktop::GrabAll() { return Grab(QRect(0, 0, width_, height_)); }

void Desktop::Click(QPoint at)
{
    XTestFakeMotionEvent(dpy_, -1, at.x(), at.y(), CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

void Desktop::Key(const char* name)
{
    const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(name));
    if (!code)
        throw std::runtime_error(std::string("no key code for ") + name);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

void Desktop::SendDelete(unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, window, False, NoEventMask, &e);
    XSync(dpy_, False);
}

std::string Desktop::Describe()
{
    std::ostringstream s;
    s << "mapped windows:";
    bool any = false;
    for (const auto& t : TopLevels()) {
        if (!t.mapped)
            continue;
        any = true;
        s << "\n  \"" << t.name << "\" " << t.rect.width() << "x" << t.rect.height() << "+" << t.rect.x() << "+"
          << t.rect.y() << (t.popup ? " (popup)" : "");
    }
    if (!any)
        s << " none";
    return s.str();
}
