// A picture control: shows a copy of a picture, stretched to its bounds or at
// its own size from the top-left corner, optionally with the colour of the
// picture's lower-left pixel left out so that what lies beneath shows through.
#pragma once

#include "Control.h"

#include <QImage>
#include <memory>

namespace platform {

class JpegImage;
class PictureWidget;

class Picture : public Control {
public:
    explicit Picture(Form& owner);
    ~Picture() override;

    void SetStretch(bool stretch);
    void SetTransparent(bool transparent);
    void SetHandCursor(bool hand);

    // The control keeps its own copy: a later load into the same picture
    // object leaves what this control shows unchanged.
    void Assign(const JpegImage& source);
    void Assign(const QImage& picture);
    const QImage& Image() const;

    void OnClick(Handler handler);
    void Click();  // as if the player clicked it

private:
    friend class PictureWidget;
    PictureWidget* view_;
    Handler onClick_;
};

}  // namespace platform
