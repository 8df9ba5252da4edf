// The title bar the program draws itself on top of a frameless window, where
// the window system leaves the frame to the program (Wayland compositors
// without server-side decorations): the caption, a minimise button where the
// window can be minimised, and a close button. A window of the program has a
// fixed size, so there is nothing to maximise.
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

    TitleBar(QWidget* window, bool canMinimise);

    // Puts a bar with a close button only on a dialog that Qt lays out (the
    // error box): the dialog frameless, its layout moved down by the bar.
    static TitleBar* AddTo(QDialog* dialog);

    // The buttons, for tests; the minimise button is null where the window
    // cannot be minimised.
    QAbstractButton* MinimiseButton() const { return minimise_; }
    QAbstractButton* CloseButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeButtons();
    QRect captionRect() const;

    QAbstractButton* minimise_ = nullptr;
    QAbstractButton* close_ = nullptr;
};

}  // namespace platform
