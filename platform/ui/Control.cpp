// Geometry, visibility and painting common to all controls.
#include "Control.h"

#include "Form.h"
#include "platform/ui/desktop/ScreenFit.h"

#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
// Built on first use, so a control made during another file's static initialisation still finds
// the list ready.
std::vector<Control*>& registry()
{
    static std::vector<Control*> controls;
    return controls;
}
}  // namespace

Control::Control(Form& owner, QWidget* widget) : widget_(widget)
{
    // setParent hides the widget, hence the setVisible that follows it.
    widget_->setParent(owner.Client());
    widget_->setVisible(true);
    registry().push_back(this);
    left_ = widget_->x();
    top_ = widget_->y();
    width_ = widget_->width();
    height_ = widget_->height();
}

Control::~Control()
{
    // The control leaves the list before its widget goes, so Of() no longer finds it while the
    // widget is being destroyed.
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    delete widget_;
}

const std::vector<Control*>& Control::All() { return registry(); }

Control* Control::Of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (Control* c : registry())
        if (c->widget_ == widget)
            return c;
    return nullptr;
}

namespace {
unsigned long changes = 0;
}
unsigned long Control::Changes() { return changes; }
void Control::Changed() { ++changes; }

void Control::SetReading(std::function<Reading()> reading) { reading_ = std::move(reading); }

void Control::SetAccessibleName(const std::string& name)
{
    // The role is fixed at the time of this call; the name replaces any reading set earlier.
    const Role role = DefaultReading().role;
    reading_ = [role, name] { return Reading{role, name, {}}; };
    widget_->setAccessibleName(QString::fromStdString(name));
}

void Control::LeaveUnread()
{
    // An empty function would bring DefaultReading back in CurrentReading, so one that returns an
    // empty reading is set instead.
    reading_ = [] { return Reading{}; };
}

Reading Control::CurrentReading() const { return reading_ ? reading_() : DefaultReading(); }

Reading Control::DefaultReading() const { return Reading{Role::Text, {}, {}}; }

bool Control::HasReaderFocus() const { return widget_->hasFocus(); }

void Control::SetLeft(int left)
{
    left_ = left;
    place();
}
void Control::SetTop(int top)
{
    top_ = top;
    place();
}
void Control::SetWidth(int width)
{
    width_ = width;
    place();
}
void Control::SetHeight(int height)
{
    height_ = height;
    place();
}
void Control::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    place();
}
int Control::Left() const { return left_; }
int Control::Top() const { return top_; }
int Control::Width() const
{
    // A control that has put off its sizing settles it here, before width_ is read.
    TakeDeferredSize();
    return width_;
}
int Control::Height() const
{
    TakeDeferredSize();
    return height_;
}

// Edges are scaled rather than sizes, so that controls that touch in the
// layout still touch on the screen.
void Control::place()
{
    Changed();
    // For a control at left 0 with width 5 and its neighbour at left 5, both the shared right edge
    // and the neighbour's x are Scaled(5), so rounding opens no gap.
    const int x = Scaled(left_);
    const int y = Scaled(top_);
    if (sizesItself_)
        widget_->move(x, y);
    else
        widget_->setGeometry(x, y, Scaled(left_ + width_) - x, Scaled(top_ + height_) - y);
}

void Control::FollowWidgetSize()
{
    // From here on place() only moves the widget; a width or height set later changes the layout
    // value alone.
    sizesItself_ = true;
    const double scale = ScreenScale();
    // Back from screen to layout pixels, rounded to nearest: 100 at scale 1.5 gives 66.67, plus
    // 0.5 is 67.17, cut to 67.
    width_ = scale == 1.0 ? widget_->width() : static_cast<int>(widget_->width() / scale + 0.5);
    height_ = scale == 1.0 ? widget_->height() : static_cast<int>(widget_->height() / scale + 0.5);
}

void Control::SetVisible(bool visible)
{
    // isHidden is the widget's own flag, whereas isVisible would also be false while the form is
    // not shown.
    if (visible != !widget_->isHidden()) {
        widget_->setVisible(visible);
        Changed();
    }
}
bool Control::Visible() const { return !widget_->isHidden(); }

void Control::SetEnabled(bool enabled)
{
    // Compared before the call below overwrites the old state.
    if (enabled != widget_->isEnabled())
        Changed();
    widget_->setEnabled(enabled);
}
bool Control::Enabled() const { return widget_->isEnabled(); }

void Control::Refresh() { widget_->repaint(); }
void Control::SendToBack() { widget_->lower(); }

}  // namespace platform
