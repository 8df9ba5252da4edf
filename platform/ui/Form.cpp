// Top-level windows over Qt widgets.
#include "Form.h"

#include "Application.h"
#include "Control.h"
#include "platform/core/Error.h"
#include "ErrorBox.h"
#include "platform/ui/reader/ReaderWidgets.h"
#include "platform/ui/desktop/ScreenFit.h"
#include "platform/ui/desktop/TitleBar.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEvent>
#include <QMoveEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace platform {

// The Qt window behind a form. Closing through the window system is handed
// to the form, which decides what closing means.
class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* form) : form_(form)
    {
        redraw_.setSingleShot(true);
        redraw_.setInterval(300);
        QObject::connect(&redraw_, &QTimer::timeout, this, [this] {
            update();
            for (QWidget* child : findChildren<QWidget*>())
                child->update();
        });
        moved_.setSingleShot(true);
        moved_.setInterval(MoveSettleMs);
        QObject::connect(&moved_, &QTimer::timeout, this, [this] { TakeUpMove(); });
    }

    // A move not yet taken up is taken up now: where the window is.
    void TakeUpMove()
    {
        moved_.stop();
        if (isVisible())
            form_->windowMoved(x(), y());
    }
    bool MovePending() const { return moved_.isActive(); }

protected:
    // The program resizes its windows itself, the game window every 10 ms
    // while the tray grows. X reports each size a moment later, and Qt takes
    // every late report for a resize back to the older size. After such a
    // run, parts of the window could stay undrawn for good (the new board
    // only in the corner the window had when it was shown), and under Mutter
    // what was drawn as the run ended could stay missing from the screen (a
    // turned card still showing its back). Once the size has rested for a
    // moment, the whole window and everything in it is drawn once more.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (isVisible())
            redraw_.start();
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        Form* form = form_;
        RunHandler([form] { form->CloseRequested(); });
    }

    // The player (or the window manager) moved the window: that is where it
    // now is, and where it shows again after being hidden. Taken up once the
    // moves have rested: while the program resizes the window (every 10 ms
    // as the tray grows) a window manager that keeps it below a panel
    // answers each resize with moves, and Qt reports some of them at a place
    // the window only passes through (under Mutter 20 px below where it
    // stays). Taken for the player's, such a place became the window's own,
    // and the next resize moved it there for good.
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (isVisible() && !form_->movingWindow_)
            moved_.start();
    }

    // A form has a fixed size: where a frame it does not draw itself offers
    // to maximise it (the client-side frame on Wayland), it stays as it is.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        constexpr Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (event->type() == QEvent::WindowStateChange && (windowState() & grown))
            setWindowState(windowState() & ~grown);
    }

private:
    // How long the moves must rest to be taken up: longer than the steps
    // of a growing window, far shorter than a player's next action.
    static constexpr int MoveSettleMs = 150;

    Form* form_;
    QTimer redraw_;
    QTimer moved_;
};

namespace {

Placement placement = Placement::Automatic;
std::function<void(const Form&)> activationWatch;

// Qt's Wayland platform (6.4) asks the compositor for an activation token
// whenever the keyboard focus moves to another control, a Tab or a click on
// a button, and spends it on the window that has it: every such token starts
// GNOME's busy cursor, and one asked for a window that is hidden before the
// answer comes is never spent (the start window on "Starten"), so the busy
// cursor stays until GNOME gives up on it. The program moves the focus only
// within a window that already has the keyboard: nothing is to be activated.
// Connections made after this one are left alone.
void quietFocusActivation()
{
    static bool done = false;
    if (done || !qApp || !CompositorPlacesWindows())
        return;
    done = true;
    QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, nullptr, nullptr);
}

// On Wayland the compositor places every window, and the program cannot
// move one; tests may say who places them.
bool compositorPlaces()
{
    if (placement != Placement::Automatic)
        return placement == Placement::Compositor;
    return CompositorPlacesWindows();
}

// The room the output offers a window: its size, less the frame Qt draws
// around the window where it draws one.
QSize outputRoom(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return QSize();
    QSize room = screen->availableGeometry().size();
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins frame = handle->frameMargins();
        room -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }
    return room;
}

// Where the compositor put a window of this size, as far as the program
// can tell: it is not told, and compositors place a new window in the
// middle of the output (sway, GNOME, KWin), or near it.
QPoint placedCorner(const QWidget* window, QSize size)
{
    const QSize room = outputRoom(window);
    if (room.isEmpty())
        return QPoint();
    return QPoint(std::max(0, (room.width() - size.width()) / 2), std::max(0, (room.height() - size.height()) / 2));
}

// On X the window class is what a dock matches against the desktop entry's
// StartupWMClass: the desktop entry's name, as the app id on Wayland.
void nameWindowClass(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray id = QGuiApplication::desktopFileName().toUtf8();
    if (!x11 || !x11->display() || id.isEmpty())
        return;
    const QByteArray instance = QCoreApplication::applicationFilePath().section('/', -1).toLocal8Bit();
    XClassHint hint;
    hint.res_name = const_cast<char*>(instance.constData());
    hint.res_class = const_cast<char*>(id.constData());
    XSetClassHint(x11->display(), static_cast<::Window>(window->winId()), &hint);
    XFlush(x11->display());
}

// Every window of the program gets that class as X creates it: the forms,
// and also the menus and message boxes Qt makes, so that they are known as
// the same program's.
class WindowClassNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->internalWinId())
                nameWindowClass(widget);
        }
        return false;
    }
};

// Who draws the title bars; Automatic is decided on the first show on
// Wayland and then holds for the rest of the program.
TitleBars titleBars = TitleBars::Automatic;

// The flags of a form whose frame the window system draws: a caption, no
// buttons (the fixed size leaves nothing to maximise; closing is the
// program's own, through its menus and buttons).
constexpr Qt::WindowFlags SystemFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Whether a shown window got the frame Qt draws itself: Qt's Wayland
// platform decorates a window only where the compositor does not (it has no
// server-side decorations to offer), and the frame's margins are known as
// soon as the window is shown, before anything of it is drawn. On X the
// margins are the window manager's frame, which is all as it should be.
bool qtDecorated(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return compositorPlaces() && handle && !handle->frameMargins().isNull();
}

void nameWindowsOnce()
{
    static const bool named = [] {
        if (qApp)
            qApp->installEventFilter(new WindowClassNamer(qApp));
        return true;
    }();
    (void)named;
}

}  // namespace

Form::Form(const std::string& caption)
    : caption_(caption), window_(new FormWindow(this)), client_(new ClientArea(window_))
{
    // Every form is an ordinary top-level window, the help window too:
    // a dialog window would be made transient for the program, and window
    // managers then keep it above the other windows. Each form stacks as the
    // player clicks and has its own task bar entry. On Wayland likewise no
    // side window is given the game window as its parent: Mutter would keep
    // it above the game window even after a click on the board.
    nameWindowsOnce();
    window_->setWindowFlags(SystemFrame);
    window_->setWindowTitle(QString::fromStdString(caption));
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    client_->setAutoFillBackground(true);
    SetColor(Colors::ButtonFace);
    applyGeometry();
}

Form::~Form() { delete window_; }

QWidget* Form::Client() const { return client_; }
QWidget* Form::Window() const { return window_; }

void Form::SetTitleBars(TitleBars who) { titleBars = who; }
void Form::SetPlacement(Placement who) { placement = who; }
bool Form::DrawsOwnTitleBars() { return titleBars == TitleBars::Own; }

void Form::useOwnTitleBar()
{
    // Frameless, so that Qt draws nothing around it; the window system still
    // shows it as a window of its own, with its title in the task switcher.
    // The bar has no buttons, as the window system's frame has none.
    window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    titleBar_ = new TitleBar(window_, false);
    titleBar_->show();
    applyGeometry();
}

QMenuBar* Form::MenuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(window_);
        menuBar_->setNativeMenuBar(false);
        hasMenu_ = true;
        applyGeometry();
    }
    return menuBar_;
}

void Form::applyGeometry()
{
    // The program's own title bar adds to the window's height, as a frame
    // would: the client area keeps its size.
    const int barHeight = titleBar_ ? TitleBar::BarHeight : 0;
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    const int shownWidth = Scaled(clientWidth_);
    const int shownHeight = Scaled(clientHeight_);
    const QSize shown(shownWidth, barHeight + menuHeight + shownHeight);
    if (titleBar_)
        titleBar_->setGeometry(0, 0, shownWidth, barHeight);
    if (menuBar_)
        menuBar_->setGeometry(0, barHeight, shownWidth, menuHeight);
    client_->setGeometry(0, barHeight + menuHeight, shownWidth, shownHeight);
    window_->setFixedSize(shown);
    if (window_->windowHandle() && !compositorPlaces())
        moveWindow();  // the resize placed it by its inside
    if (!compositorPlaces() || !window_->isVisible())
        return;
    // A window shown but not yet on the screen (shown in this same handler)
    // is placed by the compositor at the size it has when it first comes.
    const QWindow* handle = window_->windowHandle();
    if (!handle || !handle->isExposed()) {
        placedCorner_ = placedCorner(window_, shown);
        return;
    }
    // One on the screen grows where it is: the program cannot move it, and
    // shown anew it would jump to wherever the compositor puts a new window.
    // Only where it would then reach past the output is it shown anew, for
    // the compositor to place it at its new size.
    const QSize room = outputRoom(window_);
    const QPoint reach = placedCorner_ + QPoint(shown.width(), shown.height());
    if (!room.isEmpty() && (reach.x() > room.width() || reach.y() > room.height()))
        showAnewSoon();
}

void Form::showAnewSoon()
{
    // Not at once: a menu that has just closed leaves Qt waiting for the
    // compositor's answer to an activation token it asked for on the
    // window's behalf, and spends the token on the window's surface when
    // the answer comes. Were the surface gone by then, the token would never
    // be spent, and GNOME would show a busy cursor until it gave up waiting.
    // The answer takes a few milliseconds; the window grows in place
    // meanwhile.
    if (showAnewPending_)
        return;
    showAnewPending_ = true;
    QTimer::singleShot(ShowAnewDelayMs, window_, [this] {
        showAnewPending_ = false;
        if (window_->isVisible()) {
            Hide();
            Show();
        }
    });
}

void Form::SetClientSize(int width, int height)
{
    if (width == clientWidth_ && height == clientHeight_)
        return;
    clientWidth_ = width;
    clientHeight_ = height;
    applyGeometry();
}

int Form::Width() const { return clientWidth_ + 2 * FrameWidth; }
int Form::Height() const
{
    return clientHeight_ + CaptionHeight + FrameWidth + (hasMenu_ ? MenuHeight : 0);
}

void Form::SetWidth(int outerWidth) { SetClientSize(outerWidth - 2 * FrameWidth, clientHeight_); }

void Form::SetHeight(int outerHeight)
{
    SetClientSize(clientWidth_, outerHeight - CaptionHeight - FrameWidth - (hasMenu_ ? MenuHeight : 0));
}

void Form::SetLeft(int left)
{
    left_ = left;
    moveWindow();
}

void Form::SetTop(int top)
{
    top_ = top;
    moveWindow();
}

// Every form is placed by its frame's outer corner (window gravity
// NorthWest). Qt places by the frame only a window not yet made; a window
// already made it moves, and every resize re-sends, by its inside (gravity
// Static), which puts the frame off by the frame's side border.
void Form::moveWindow()
{
    movingWindow_ = true;
    const QPoint corner(Scaled(left_), Scaled(top_));
    if (QWindow* handle = window_->windowHandle())
        handle->setFramePosition(corner);
    else
        window_->move(corner);
    movingWindow_ = false;
}

void Form::windowMoved(int left, int top)
{
    if (movingWindow_)
        return;
    // Where the player put it, in layout pixels; a position that scales
    // back to the same screen pixel is kept as it was.
    const double scale = ScreenScale();
    if (Scaled(left_) != left)
        left_ = static_cast<int>(std::lround(left / scale));
    if (Scaled(top_) != top)
        top_ = static_cast<int>(std::lround(top / scale));
}

void Form::SetColor(Color color)
{
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, QColor(color.r, color.g, color.b));
    client_->setPalette(pal);
}

void Form::Show()
{
    if (window_->isVisible()) {
        // The player asks for a window that is open but may lie behind
        // others: it comes to the front where it is, as it is. A Wayland
        // client cannot raise its window, and an activation the compositor
        // grants moves the keyboard but may leave the window behind (sway):
        // there it is shown anew, which every compositor puts in front with
        // the keyboard, at the place it gives a window of that size.
        if (compositorPlaces()) {
            Hide();
        } else {
            bringForward();
            return;
        }
    }
    if (!titleBar_ && titleBars == TitleBars::Own)
        useOwnTitleBar();
    moveWindow();
    window_->show();
    placedCorner_ = placedCorner(window_, window_->size());
    if (!titleBar_ && titleBars == TitleBars::Automatic) {
        // The first form shown tells whether Qt would draw the frame here.
        // Where it would, the window is taken back before anything of it was
        // drawn (the compositor saw a surface without a picture, never
        // shown) and shown again without Qt's frame, with the program's bar.
        const bool own = qtDecorated(window_);
        titleBars = own ? TitleBars::Own : TitleBars::WindowSystem;
        if (own) {
            Hide();
            useOwnTitleBar();
            moveWindow();
            window_->show();
        }
    }
    // A hidden form gave its picture back: the whole window is drawn anew
    // before the window system first asks for it.
    window_->update();
    // A window the player opens comes to the front with the keyboard, also
    // where the window manager would leave a new window behind the one
    // that has the focus. A compositor gives a new window of the program
    // in front the keyboard by itself; asked, it wants a token of the
    // player's input, and Qt asks with one it refuses (GNOME then shows an
    // "is ready" banner instead, and a busy cursor for a token never used).
    if (!compositorPlaces())
        bringForward();
    else
        quietFocusActivation();
    if (firstFocus_)
        firstFocus_->Widget()->setFocus();
}

void Form::bringForward()
{
    if (activationWatch)
        activationWatch(*this);
    window_->raise();
    window_->activateWindow();
}

void Form::SetActivationWatch(std::function<void(const Form&)> watch) { activationWatch = std::move(watch); }

void Form::Hide()
{
    // A move the player has just made is where the window shows again.
    if (window_->MovePending())
        window_->TakeUpMove();
    window_->hide();
    // A hidden window keeps no picture of itself: the image its contents are
    // drawn into (on X shared with the X server, the size of the whole
    // window) is given back. The window itself stays, with its place, title
    // and stacking; Qt makes a new image of the window's size when it
    // paints the window shown again. One pixel, not none: on Wayland Qt
    // remakes the image at once whenever the compositor tells a surface its
    // scale, and Mutter tells a window shown anew before its first paint;
    // an image of no pixels cannot be made there, and Qt then crashed.
    if (QBackingStore* store = window_->backingStore(); store && !window_->isVisible())
        store->resize(QSize(1, 1));
}

bool Form::Visible() const { return window_->isVisible(); }

void Form::Close()
{
    if (Application* app = Application::Instance(); app && app->MainForm() == this)
        app->Terminate();
    Hide();
}

void Form::SetTabOrder(std::initializer_list<Control*> controls)
{
    Control* previous = nullptr;
    for (Control* c : controls) {
        if (previous)
            QWidget::setTabOrder(previous->Widget(), c->Widget());
        else
            firstFocus_ = c;
        previous = c;
    }
}

void Form::Announce(const std::string& text)
{
    if (!notice_) {
        // Something only a screen reader perceives, never drawn: a
        // notification, which screen readers speak as soon as it shows.
        // It is told to have shown by hand, once per notice.
        notice_ = new Notice(client_);
        notice_->setFocusPolicy(Qt::NoFocus);
        notice_->setGeometry(0, 0, 1, 1);
        notice_->setVisible(false);
    }
    notice_->setAccessibleName(QString::fromStdString(text));
    if (QAccessible::isActive()) {
        QAccessibleEvent shown(notice_, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

}  // namespace platform
