// A picture control: shows a picture, stretched to its bounds or at
// its own size from the top-left corner, optionally with the colour of the
// picture's lower-left pixel left out so that what lies beneath shows through.
#pragma once

#include "Control.h"

#include <QImage>
#include <memory>
#include <string>

namespace platform {

class Board;
class JpegImage;
class PictureWidget;

class Picture : public Control {
public:
    explicit Picture(Form& owner);
    ~Picture() override;

    void SetStretch(bool stretch);
    void SetTransparent(bool transparent);
    // The pointer becomes a pointing hand over the picture, as over a link.
    void UseHandCursor();

    // The control keeps the picture as its own: a later load into the same
    // picture object leaves what this control shows unchanged. The pixels
    // themselves are shared with every other holder until one changes them.
    // A picture loaded from a file brings the name it carries along; one
    // whose load left the decoding for later is decoded when the control is
    // first shown (or its image asked for).
    void Assign(const JpegImage& source);
    void Assign(const QImage& picture);
    const QImage& Image() const;
    // The name the shown picture carries in its file; empty when none.
    const std::string& PictureName() const { return pictureName_; }

    // The size in device pixels at which a picture stretched to this
    // control shows on the sharpest screen present; empty when the control
    // shows pictures at their own size.
    QSize ShownSize() const;

    void OnClick(Handler handler);
    void Click();  // as if the player clicked it

    // The picture may lie on a board, which takes the keyboard for it.
    bool OnBoard() const { return board_ != nullptr; }
    bool HasReaderFocus() const override;

protected:
    Reading DefaultReading() const override;

private:
    friend class PictureWidget;
    friend class Board;
    PictureWidget* view_;
    Handler onClick_;
    std::string pictureName_;
    Board* board_ = nullptr;
};

}  // namespace platform
