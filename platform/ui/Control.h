// What every control on a form has: a place, a size, visibility and whether
// it takes input. Positions are client coordinates of the owning form.
#pragma once

#include "platform/ui/reader/Accessibility.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class Form;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    void SetVisible(bool visible);
    bool Visible() const;  // the control's own flag, whether or not its form is shown
    void SetEnabled(bool enabled);
    bool Enabled() const;

    // Paints the control now, before the handler that asked goes on.
    void Refresh();
    void SendToBack();

    QWidget* Widget() const { return widget_; }

    // What a screen reader hears, asked anew whenever it looks. Without a
    // reading of its own a control reads as its kind does: a label its
    // caption, a picture nothing at all.
    void SetReading(std::function<Reading()> reading);
    // A fixed name in the control's own role.
    void SetAccessibleName(const std::string& name);
    // The control is read only as part of another one (a caption beside
    // its value, say), never on its own.
    void LeaveUnread();
    Reading CurrentReading() const;
    // Whether a screen reader is to hear this control as the one that has
    // the keyboard focus.
    virtual bool HasReaderFocus() const;

    // Every control that exists, in the order they were made.
    static const std::vector<Control*>& All();
    // The control shown by this widget, or none.
    static Control* Of(const QWidget* widget);

    // Counts the changes to any control that a reading may follow: place,
    // size, visibility, input, text. A handler that changed none of them
    // changed no reading, and nothing is asked of the controls.
    static unsigned long Changes();
    static void Changed();

protected:
    Control(Form& owner, QWidget* widget);
    virtual Reading DefaultReading() const;
    // A control that sizes itself (a label fitting its text) reports the
    // size it took on the screen, so that its layout size follows.
    void FollowWidgetSize();
    // A control that sizes itself and puts that off until it is shown takes
    // its size here, whenever its size is asked for before then.
    virtual void TakeDeferredSize() const {}

private:
    friend struct ReadingTeller;
    void place();

    QWidget* widget_;
    std::function<Reading()> reading_;
    // What a screen reader was last told, to send only what changed.
    Reading told_;
    // Whether the widget took input when the screen reader was last told:
    // the window system tells of that change itself.
    bool toldEnabled_ = true;
    bool toldOnce_ = false;
    // The layout geometry, in the windows' own pixels; the widget shows it
    // at the screen scale.
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool sizesItself_ = false;
};

// A handler bound to a window's member function.
using Handler = std::function<void()>;
template <class W>
Handler Bind(W* window, void (W::*method)())
{
    return [window, method] { (window->*method)(); };
}

}  // namespace platform
