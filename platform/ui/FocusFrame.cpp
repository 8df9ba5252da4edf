// Focus frames drawn as rings around what they mark.
#include "FocusFrame.h"

#include "Control.h"
#include "platform/ui/desktop/ScreenFit.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
std::vector<FocusFrame*>& frames()
{
    static std::vector<FocusFrame*> all;
    return all;
}
}  // namespace

FocusFrame::FocusFrame(QWidget* client, std::function<bool(QRect*)> shown)
    : QWidget(client), shown_(std::move(shown))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    frames().push_back(this);
}

FocusFrame::~FocusFrame()
{
    auto& all = frames();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void FocusFrame::Refresh()
{
    // The place it marks may read differently (an empty place).
    Control::Changed();
    QRect around;
    if (!shown_(&around) || around.isEmpty()) {
        hide();
        return;
    }
    // What it marks is given in layout pixels; the ring keeps its width
    // on a scaled screen.
    const int x = Scaled(around.left()), y = Scaled(around.top());
    around = QRect(x, y, Scaled(around.left() + around.width()) - x, Scaled(around.top() + around.height()) - y);
    const QRect bounds = around.adjusted(-Reach, -Reach, Reach, Reach);
    if (geometry() != bounds) {
        setGeometry(bounds);
        // Only the ring belongs to the frame: what it marks stays the
        // control's own, untouched.
        const QRect inner = rect().adjusted(Reach - 1, Reach - 1, -(Reach - 1), -(Reach - 1));
        setMask(QRegion(rect()).subtracted(QRegion(inner)));
    }
    raise();
    show();
    update();
}

void FocusFrame::RefreshAll()
{
    for (FocusFrame* f : frames())
        f->Refresh();
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r = QRectF(rect());
    const QColor dark(20, 20, 20);
    const QColor bright(255, 214, 0);
    // From the outside in: dark, bright (three pixels), dark; the last pixel
    // before the marked bounds stays clear.
    p.setPen(QPen(dark, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(bright, 3));
    p.drawRect(r.adjusted(2.5, 2.5, -2.5, -2.5));
    p.setPen(QPen(dark, 1));
    p.drawRect(r.adjusted(4.5, 4.5, -4.5, -4.5));
}

bool KeyboardInUse(const QWidget* w) { return w->window()->testAttribute(Qt::WA_KeyboardFocusChange); }

void SetKeyboardInUse(QWidget* w, bool inUse)
{
    QWidget* window = w->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange) == inUse)
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, inUse);
    FocusFrame::RefreshAll();
}

}  // namespace platform
