// The focus frame that a keyboard user follows: a ring drawn around a
// control or a place, outside its bounds, so that it never covers what it
// marks. It shows only once the keyboard is in use in its window, as focus
// frames do, and hides again when the mouse is used there.
#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

namespace platform {

class FocusFrame : public QWidget {
public:
    // The ring lies this far outside the bounds it marks: a one-pixel gap,
    // then dark, bright and dark lines that show on light and dark ground.
    static constexpr int Reach = 6;

    // `shown` says, whenever asked, whether the frame is to show and around
    // which bounds (client coordinates of `client`).
    FocusFrame(QWidget* client, std::function<bool(QRect*)> shown);
    ~FocusFrame() override;

    // Shows, moves or hides the frame as its owner now wants it.
    void Refresh();
    // Every focus frame of the program, after the keyboard or the mouse was used.
    static void RefreshAll();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<bool(QRect*)> shown_;
};

// Whether the player uses the keyboard in the window of `w`: set by keys that
// move or use the focus, cleared by a mouse click in the window.
bool KeyboardInUse(const QWidget* w);
void SetKeyboardInUse(QWidget* w, bool inUse);

}  // namespace platform
