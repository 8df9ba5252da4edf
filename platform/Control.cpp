// Geometry, visibility and painting common to all controls.
#include "Control.h"

#include "Form.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
// A local static is built on first use, so even a control created during static initialisation
// finds the list ready. Entries stand in order of creation.
std::vector<Control*>& registry()
{
    static std::vector<Control*> controls;
    return controls;
}
}  // namespace

// The property through which the accessibility layer finds the control
// behind a widget.
extern const char* const ControlProperty;
// A const at namespace scope is private to its file by default; the extern declaration above makes
// it visible to others.
const char* const ControlProperty = "korvanControl";

Control::Control(Form& owner, QWidget* widget) : widget_(widget)
{
    // Qt hides a widget when its parent changes, so it has to be shown again afterwards.
    widget_->setParent(owner.Client());
    widget_->setVisible(true);
    // The pointer is stored as void*, so a reader must cast it back to exactly Control*, not to a
    // derived class.
    widget_->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    registry().push_back(this);
}

// The control owns its widget. The list entry and the property go first, so that no lookup can
// reach this object while the widget is being destroyed.
Control::~Control()
{
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    widget_->setProperty(ControlProperty, QVariant());
    delete widget_;
}

const std::vector<Control*>& Control::All() { return registry(); }

void Control::SetReading(std::function<Reading()> reading) { reading_ = std::move(reading); }

void Control::SetAccessibleName(const std::string& name)
{
    // The role is taken once, now, and kept with a copy of the name; the reading no longer follows
    // DefaultReading after this.
    const Role role = DefaultReading().role;
    reading_ = [role, name] { return Reading{role, name, {}}; };
    widget_->setAccessibleName(QString::fromStdString(name));
}

void Control::LeaveUnread()
{
    // An empty Reading is supplied on purpose: clearing reading_ instead would make CurrentReading
    // fall back to DefaultReading.
    reading_ = [] { return Reading{}; };
}

Reading Control::CurrentReading() const { return reading_ ? reading_() : DefaultReading(); }

Reading Control::DefaultReading() const { return Reading{Role::Text, {}, {}}; }

bool Control::HasReaderFocus() const { return widget_->hasFocus(); }

void Control::SetLeft(int left) { widget_->move(left, widget_->y()); }
void Control::SetTop(int top) { widget_->move(widget_->x(), top); }
void Control::SetWidth(int width) { widget_->resize(width, widget_->height()); }
void Control::SetHeight(int height) { widget_->resize(widget_->width(), height); }
void Control::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, width, height);
}
int Control::Left() const { return widget_->x(); }
int Control::Top() const { return widget_->y(); }
int Control::Width() const { return widget_->width(); }
int Control::Height() const { return widget_->height(); }

void Control::SetVisible(bool visible)
{
    // isHidden tells the widget's own state, so a control in a window not yet shown still counts
    // as visible. Asking isVisible would give false there.
    if (visible != !widget_->isHidden())
        widget_->setVisible(visible);
}
bool Control::Visible() const { return !widget_->isHidden(); }

void Control::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
// Qt also reports false here when a parent widget is disabled.
bool Control::Enabled() const { return widget_->isEnabled(); }

// repaint draws before it returns, whereas update would wait for the event loop; CardClick needs
// the face on screen before the sound plays.
void Control::Refresh() { widget_->repaint(); }
void Control::SendToBack() { widget_->lower(); }

}  // namespace platform
