// The title bar the program draws itself on top of a frameless window, where
// the window system leaves the frame to the program (Wayland compositors
// without server-side decorations): the caption, and a drag on it moves the
// window. The program's windows have no caption-bar buttons, as under an X
// window manager; only the error box, a standard message box, has a close
// button.
#pragma once

#include <QWidget>

class QAbstractButton;
class QDialog;

namespace platform {

class TitleBar : public QWidget {
public:
    // Its height in screen pixels; like a window system's frame, it is not
    // shrunk with the windows on a small screen.
    static constexpr int BarHeight = 30;

    TitleBar(QWidget* window, bool canClose);

    // Puts a bar with a close button on a dialog that Qt lays out (the error
    // box): the dialog frameless, its layout moved down by the bar.
    static TitleBar* AddTo(QDialog* dialog);

    // The close button, for tests; null on a bar without one.
    QAbstractButton* CloseButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeButton();
    QRect captionRect() const;

    QAbstractButton* close_ = nullptr;
};

}  // namespace platform
