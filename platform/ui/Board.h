// A board of pictures that takes the keyboard focus as one control, as a
// list or a table does. One place on it is current, and a focus frame marks
// that place while the keyboard is in use. The window decides what the arrow
// keys do, since it knows where its pictures lie; Space and Return click the
// picture lying on the current place exactly as a mouse click would. A
// screen reader hears that picture as the focused control, or the board
// itself while its current place is empty.
#pragma once

#include "Control.h"

#include <functional>
#include <vector>

namespace platform {

class BoardWidget;
class FocusFrame;
class Picture;

enum class Arrow { Left, Right, Up, Down };

class Board : public Control {
public:
    explicit Board(Form& owner);
    ~Board() override;

    // The pictures that may lie on the board's places.
    void SetPictures(const std::vector<Picture*>& pictures);
    void OnArrow(std::function<void(Arrow)> handler);

    // The current place, in client coordinates.
    void SetPlace(int left, int top, int width, int height);
    // The picture lying on the current place: one of the board's pictures,
    // shown, with exactly the place's bounds. Null on an empty place.
    Picture* PictureOnPlace() const;

    void Focus();
    bool Focused() const;
    // The frame shows while the board has the focus and the keyboard is in use.
    bool FrameShown() const;

    bool HasReaderFocus() const override;
    // What a screen reader hears as focused while the board has the focus.
    const Control* ReaderFocus() const;

    // Every board of the program.
    static const std::vector<Board*>& All();

protected:
    Reading DefaultReading() const override;

private:
    friend class BoardWidget;
    void arrow(Arrow a);
    void press();
    void focusChanged();
    void tellReaderFocus();

    BoardWidget* view_;
    FocusFrame* frame_;
    std::vector<Picture*> pictures_;
    std::function<void(Arrow)> onArrow_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    const Control* toldFocus_ = nullptr;
    friend void SendReadingChanges();
};

}  // namespace platform
