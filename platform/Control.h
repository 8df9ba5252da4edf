// What every control on a form has: a place, a size, visibility and whether
// it takes input. Positions are client coordinates of the owning form.
#pragma once

#include <functional>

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

protected:
    Control(Form& owner, QWidget* widget);
    // A control that sizes itself (a label fitting its text) reports the
    // size it took on the screen, so that its layout size follows.
    void TookShownSize();

private:
    void place();

    QWidget* widget_;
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
