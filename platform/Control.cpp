// Geometry, visibility and painting common to all controls.
#include "Control.h"

#include "Form.h"

#include <QPointer>
#include <QWidget>

namespace platform {

Control::Control(Form& owner, QWidget* widget) : widget_(widget)
{
    widget_->setParent(owner.Client());
    widget_->setVisible(true);
}

Control::~Control() { delete widget_; }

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
    if (visible != !widget_->isHidden())
        widget_->setVisible(visible);
}
bool Control::Visible() const { return !widget_->isHidden(); }

void Control::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
bool Control::Enabled() const { return widget_->isEnabled(); }

void Control::Refresh() { widget_->repaint(); }
void Control::SendToBack() { widget_->lower(); }

}  // namespace platform
