// Xlib and XTest behind the Desktop class.
#include "Desktop.h"

#include <algorithm>
#include <set>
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

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME. An empty _NET_WM_NAME counts
// as absent. A window with neither name, or one that has gone, gives an empty string.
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

// Fills `out` only if the window still exists; on false it is left as it was. The position is
// relative to the parent, which equals the screen position only for a child of the root window.
// describeManaged corrects it for a window inside a frame.
bool describe(Display* dpy, Window w, TopLevel& out)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a))
        return false;
    out.id = w;
    out.mapped = a.map_state == IsViewable;
    out.popup = a.override_redirect;
    out.rect = QRect(a.x, a.y, a.width, a.height);
    out.frame = out.rect;
    out.name = nameOf(dpy, w);
    return true;
}

// Reads a property of 32-bit items. A missing property, another type or format and a vanished
// window all give an empty vector, so callers check the size rather than an error. The read stops
// at 4096 items.
std::vector<unsigned long> longs(Display* dpy, Window w, const char* property, Atom type)
{
    std::vector<unsigned long> values;
    Atom actual;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 4096, False, type, &actual, &format, &n,
                           &after, &data)
            == Success
        && data && format == 32) {
        // Xlib hands out format 32 data as an array of C longs, even where a long has 64 bits.
        // Reading it as uint32_t would take every value apart there.
        const auto* v = reinterpret_cast<unsigned long*>(data);
        values.assign(v, v + n);
    }
    // The buffer is freed here and not in the branch above, since Xlib may also return one when
    // the format or type did not fit.
    if (data)
        XFree(data);
    return values;
}

// The program a window belongs to, by its WM_CLASS.
std::string classOf(Display* dpy, Window w)
{
    XClassHint hint{};
    if (!XGetClassHint(dpy, w, &hint))
        return {};
    // Both halves are kept, joined as in "memo/Memo", so that two programs count as the same only
    // if instance name and class agree.
    std::string c = std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return c;
}

}  // namespace

Desktop::Desktop(const std::string& display)
{
    // The handler holds for the whole process, not just this connection. Xlib's default one would
    // exit; with this one a failed request shows only in the return value of its call, which is
    // why the methods below test those.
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
    // window that shows only briefly is still seen; a program answers a
    // ping with an event for those that watch the root window's structure.
    XSelectInput(dpy_, root_, SubstructureNotifyMask | StructureNotifyMask);
    // The round trip makes sure the server has taken the event selection before the constructor
    // returns, so windows mapped by a program started afterwards are reported.
    XSync(dpy_, False);
}

Desktop::~Desktop() { XCloseDisplay(dpy_); }

// Empties the event queue without blocking and sorts what it finds into pongs_, reparentedInto_
// and everMapped_. Nothing else reads events, so these three are only as fresh as the last call,
// which TopLevels, EverMapped and Ping make themselves.
void Desktop::pump()
{
    XSync(dpy_, False);
    // Asked once for the whole batch, and only when events are waiting, because WindowManager
    // costs several round trips to the server.
    const bool managed = XPending(dpy_) && !WindowManager().empty();
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        // A program answers a ping on the root window.
        if (e.type == ClientMessage && e.xclient.window == root_
            && e.xclient.message_type == XInternAtom(dpy_, "WM_PROTOCOLS", False)
            && static_cast<Atom>(e.xclient.data.l[0]) == XInternAtom(dpy_, "_NET_WM_PING", False))
            pongs_.insert(e.xclient.data.l[1]);
        // Keeps which window a frame received, for the lookup by frame below. A reparenting to the
        // root window is a release from a frame and is not recorded.
        if (e.type == ReparentNotify && e.xreparent.parent != root_)
            reparentedInto_[e.xreparent.parent] = e.xreparent.window;
        if (e.type != MapNotify || e.xmap.override_redirect)
            continue;
        TopLevel t;
        t.id = e.xmap.window;
        if (managed) {
            // A window manager maps the frame it put the window in, at times
            // before it marks the window as managed; a window of its own
            // holds no window of a program.
            unsigned long client = clientIn(e.xmap.window);
            if (!client && reparentedInto_.count(e.xmap.window))
                client = reparentedInto_[e.xmap.window];
            // Drops the manager's own windows, and also a client that vanished before it could be
            // described.
            if (!client || !describeManaged(client, t))
                continue;
        } else {
            // The result is ignored on purpose: a window that is already gone still gets its
            // entry, with its id but an empty name and rectangle.
            describe(dpy_, e.xmap.window, t);
        }
        // The event proves the mapping, even if the window has been unmapped again by the time
        // describe asked for its state.
        t.mapped = true;
        everMapped_.push_back(t);
    }
}

std::string Desktop::WindowManager()
{
    const auto check = longs(dpy_, root_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1)
        return {};
    // The root property can outlive the manager that set it. Only a helper window that still
    // exists and names itself proves a running manager; for a destroyed one this read comes back
    // empty.
    const auto self = longs(dpy_, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (self.size() != 1 || self[0] != check[0])
        return {};
    const std::string name = nameOf(dpy_, check[0]);
    // Empty means "no manager" to the callers, so a manager without a name needs some other text.
    return name.empty() ? "?" : name;
}

// Searches the window and then its descendants, depth first, for the first one carrying WM_STATE,
// the property a manager sets on its clients. A window that disappears during the search simply
// yields 0.
unsigned long Desktop::clientIn(unsigned long w)
{
    const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no contents: the returned type alone tells whether the property
    // exists, being None when it does not.
    if (XGetWindowProperty(dpy_, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &n, &after, &data)
            == Success
        && type != None) {
        if (data)
            XFree(data);
        return w;
    }
    if (data)
        XFree(data);
    // A frame holds the client, sometimes inside a wrapper.
    Window rootRet, parent, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(dpy_, w, &rootRet, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = clientIn(children[i]);
        if (children)
            XFree(children);
    }
    return found;
}

bool Desktop::describeManaged(unsigned long w, TopLevel& out)
{
    if (!describe(dpy_, w, out))
        return false;
    int x = 0, y = 0;
    Window child;
    // Replaces the position relative to the frame with the one on the screen.
    XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child);
    out.rect.moveTo(x, y);
    out.frame = out.rect;
    // The order is left, right, top, bottom. With a 400x300 window at (100, 80) and extents 2, 2,
    // 24, 2 the frame becomes 404x326 at (98, 56). Without the property the frame stays equal to
    // the window's own area.
    const auto extents = longs(dpy_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() == 4)
        out.frame.adjust(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                         static_cast<int>(extents[3]));
    return true;
}

std::vector<TopLevel> Desktop::TopLevels()
{
    pump();
    std::vector<TopLevel> all;
    if (!WindowManager().empty()) {
        // Collected in the first loop for the second: a popup is accepted only if its class
        // matches that of a managed window.
        std::set<std::string> programs;
        for (unsigned long w : longs(dpy_, root_, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
            TopLevel t;
            if (describeManaged(w, t)) {
                all.push_back(t);
                programs.insert(classOf(dpy_, w));
            }
        }
        Window rootRet, parent, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i) {
                // Popups stay children of the root window, beside the
                // manager's own unmanaged windows; they belong to a program
                // whose windows the manager manages.
                TopLevel t;
                if (describe(dpy_, children[i], t) && t.popup && t.mapped
                    && programs.count(classOf(dpy_, children[i])))
                    all.push_back(t);
            }
            if (children)
                XFree(children);
        }
        return all;
    }
    // XQueryTree lists children bottom to top, which gives the promised order. Unmapped windows
    // are included here, so callers must look at `mapped`.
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

// The test's own panels are left out, since the manager lists them among its clients like any
// program's window.
std::vector<TopLevel> Desktop::Windows()
{
    std::vector<TopLevel> shown;
    for (const auto& t : TopLevels())
        if (t.mapped && !t.popup && std::find(panels_.begin(), panels_.end(), t.id) == panels_.end())
            shown.push_back(t);
    return shown;
}

// The reference points at the live list. A later call that pumps events can append to it and
// invalidate iterators, so copy it before calling other methods in a loop.
const std::vector<TopLevel>& Desktop::EverMapped()
{
    pump();
    return everMapped_;
}

bool Desktop::InFront(unsigned long window)
{
    // A panel stays above every window in a layer of its own: in front
    // means in front of the other windows.
    auto stacking = longs(dpy_, root_, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    stacking.erase(std::remove_if(stacking.begin(), stacking.end(),
                                  [&](unsigned long w) {
                                      return std::find(panels_.begin(), panels_.end(), w) != panels_.end();
                                  }),
                   stacking.end());
    // Both signs are needed: a window can be active without being topmost, and topmost without
    // being active.
    if (ActiveWindow() != window || stacking.empty() || stacking.back() != window)
        return false;
    // The window manager announces its stacking before the X server has
    // carried it out, and a click goes by the server's: the window's frame
    // must also lie above the frames of the windows listed below it.
    std::map<unsigned long, unsigned int> height;  // client → place of its frame among the root's children
    Window rootRet, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n))
        return false;
    // A higher index means nearer the top. Root children without a client inside, such as popups,
    // give 0 and are skipped.
    for (unsigned int i = 0; i < n; ++i)
        if (const unsigned long client = clientIn(children[i]))
            height[client] = i;
    if (children)
        XFree(children);
    if (!height.count(window))
        return false;
    // If the window's frame is child 7 and another listed client's frame is child 9, the server
    // still shows the other one above, and the answer is false. Listed clients with no place in
    // the tree are passed over.
    for (const unsigned long other : stacking)
        if (other != window && height.count(other) && height[other] > height[window])
            return false;
    return true;
}

bool Desktop::Viewable(unsigned long window)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy_, window, &a) && a.map_state == IsViewable;
}

bool Desktop::HasKeyboard(unsigned long window)
{
    Window focus = 0;
    int revert = 0;
    // The focus may also be None or PointerRoot, which are no real windows; the loop below ends at
    // once on either and the answer is false.
    XGetInputFocus(dpy_, &focus, &revert);
    // The focus may sit on a window inside the top-level one.
    for (Window w = focus; w && w != PointerRoot && w != root_;) {
        if (w == window)
            return true;
        Window rootRet, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        // Climbs one level per round, so the walk ends at the wanted window or at the root.
        w = parent;
    }
    return false;
}

bool Desktop::Ping(unsigned long window, int boundMs)
{
    // A fresh stamp for each ping keeps a late answer to an earlier, timed-out ping from counting
    // for this one.
    const long stamp = ++pingStamp_;
    sendProtocol(window, "_NET_WM_PING", stamp);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        pump();
        if (pongs_.count(stamp))
            return true;
        // The deadline is tested after the look at the answers, so even a bound of 0 checks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

// The pixels of `r` (in the drawable's coordinates) as 32-bit RGB.
QImage imageOf(Display* dpy, unsigned long drawable, const QRect& r)
{
    // The request fails as a whole if the rectangle leaves the drawable or the window is gone;
    // callers then get a null image.
    XImage* img = XGetImage(dpy, drawable, r.x(), r.y(), r.width(), r.height(), AllPlanes, ZPixmap);
    if (!img)
        return {};
    QImage out(r.width(), r.height(), QImage::Format_RGB32);
    // In this layout a pixel already has the red, green and blue places of a QRgb, so whole words
    // can be copied. Other layouts go through the slower XGetPixel.
    const bool plain = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00
                       && img->blue_mask == 0xff && img->byte_order == LSBFirst;
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (plain) {
            const auto* src = reinterpret_cast<const uint32_t*>(img->data + y * img->bytes_per_line);
            // The top byte lies outside the three colour masks, so it is overwritten with full
            // opacity.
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

}  // namespace

// Clipping comes first because a request reaching past the screen would fail entirely. A 100x100
// rectangle at (-20, 0) gives an 80x100 image whose left column is screen column 0, so offsets
// into the result count from the clipped corner.
QImage Desktop::Grab(const QRect& wanted)
{
    const QRect r = wanted.intersected(QRect(0, 0, width_, height_));
    if (r.isEmpty())
        return {};
    return imageOf(dpy_, root_, r);
}

bool Desktop::OnScreen(unsigned long window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, window, &a) || a.map_state != IsViewable)
        return false;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy_, window, root_, 0, 0, &x, &y, &child);
    const QRect shown = QRect(x, y, a.width, a.height).intersected(QRect(0, 0, width_, height_));
    if (shown.isEmpty())
        return false;
    // A window's own pixels, which a compositing window manager keeps off
    // screen, against what the screen shows in its place.
    const QImage own = imageOf(dpy_, window, shown.translated(-x, -y));
    const QImage screen = imageOf(dpy_, root_, shown);
    if (own.isNull() || screen.isNull() || own.size() != screen.size())
        return false;
    long long differ = 0;
    for (int row = 0; row < own.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(own.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(screen.constScanLine(row));
        for (int col = 0; col < own.width(); ++col)
            differ += (p[col] & 0xffffff) != (q[col] & 0xffffff);
    }
    // A few pixels may lie under a frame's rounded corner or its shadow.
    return differ * 100 <= static_cast<long long>(own.width()) * own.height();
}

QImage Desktop::GrabAll() { return Grab(QRect(0, 0, width_, height_)); }

QImage Desktop::GrabOwn(unsigned long window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, window, &a) || a.map_state != IsViewable)
        return {};
    return imageOf(dpy_, window, QRect(0, 0, a.width, a.height));
}

void Desktop::Click(QPoint at)
{
    XTestFakeMotionEvent(dpy_, -1, at.x(), at.y(), CurrentTime);
    XSync(dpy_, False);
    // A hand's pace between arriving and pressing.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Press and release follow without a pause. The sync after them means the server has processed
    // both, not that the program has reacted.
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

unsigned long Desktop::ActiveWindow()
{
    const auto active = longs(dpy_, root_, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 stands both for a missing property and for a manager that reports no active window.
    return active.size() == 1 ? active[0] : 0;
}

void Desktop::MoveTo(QPoint at)
{
    XTestFakeMotionEvent(dpy_, -1, at.x(), at.y(), CurrentTime);
    XSync(dpy_, False);
}

// The pauses give the pace of a hand that drags; they wait for nothing the
// screen would show.
void Desktop::Drag(QPoint from, QPoint to)
{
    XTestFakeMotionEvent(dpy_, -1, from.x(), from.y(), CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps rounding from adding up, and the last step lands
        // exactly on `to`. From (100, 100) to (300, 140) the first step is (110, 102).
        const QPoint p = from + (to - from) * i / steps;
        XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
        XSync(dpy_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

// Presses the key that carries the symbol, without modifiers, so "A" acts like "a". The server
// sends it to whatever has the focus; the caller must make sure that is the right window.
void Desktop::Key(const char* name)
{
    // An unknown name becomes NoSymbol, which has no key code, so a misspelt name ends in the
    // exception too.
    const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(name));
    if (!code)
        throw std::runtime_error(std::string("no key code for ") + name);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

void Desktop::sendProtocol(unsigned long window, const char* protocol, long stamp)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, protocol, False));
    e.xclient.data.l[1] = stamp;
    // A ping carries the window it is meant for here; the answer sent to the root window repeats
    // these data, which is how pump finds the stamp again.
    e.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected.
    XSendEvent(dpy_, window, False, NoEventMask, &e);
    XSync(dpy_, False);
}

// Goes straight to the program, past any window manager, so it works without one as well.
void Desktop::SendDelete(unsigned long window) { sendProtocol(window, "WM_DELETE_WINDOW", CurrentTime); }

void Desktop::SendNetClose(unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a pager or task bar
    // These masks address the message to the manager, which listens on the root window. This
    // connection listens there too and gets a copy, which pump discards.
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy_, False);
}

std::vector<std::string> Desktop::AllowedActions(unsigned long window)
{
    std::vector<std::string> names;
    for (unsigned long atom : longs(dpy_, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
        char* name = XGetAtomName(dpy_, atom);
        if (!name)
            continue;
        std::string n = name;
        XFree(name);
        const std::string prefix = "_NET_WM_ACTION_";
        // "_NET_WM_ACTION_CLOSE" becomes "CLOSE"; an atom without the prefix keeps its full name.
        names.push_back(n.starts_with(prefix) ? n.substr(prefix.size()) : n);
    }
    return names;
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
        // The frame is added only where it differs from the window's area, as in `400x300+100+80,
        // frame 404x326+98+56`.
        if (t.frame != t.rect)
            s << ", frame " << t.frame.width() << "x" << t.frame.height() << "+" << t.frame.x() << "+" << t.frame.y();
    }
    if (!any)
        s << " none";
    return s.str();
}

void Desktop::AddPanel(int height)
{
    const int screen = DefaultScreen(dpy_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy_, screen);
    const Window panel = XCreateWindow(dpy_, root_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height),
                                       0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    // Type and reserved space are set before the window is mapped, so the manager finds them when
    // it takes the window over.
    const Atom dock = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // The order is left, right, top, bottom. The items must be longs, because Xlib expects format
    // 32 data in that form.
    const long strut[4] = {0, 0, height, 0};
    XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    // The same four, then a start and end for each edge. Only the top pair matters here: on a
    // screen 1280 wide it runs from 0 to 1279, both included.
    const long partial[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width_ - 1, 0, 0};
    XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(partial), 12);
    XMapWindow(dpy_, panel);
    // This only sends the requests. The manager may adjust the work area later, so a caller that
    // depends on it has to wait for WorkArea to change.
    XFlush(dpy_);
    // Remembered so that Windows and InFront can leave the panel out.
    panels_.push_back(panel);
}

QRect Desktop::WorkArea()
{
    // The property holds four numbers for each desktop; the first four are used.
    const auto area = longs(dpy_, root_, "_NET_WORKAREA", XA_CARDINAL);
    if (area.size() < 4)
        return QRect(0, 0, width_, height_);
    return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                 static_cast<int>(area[3]));
}
