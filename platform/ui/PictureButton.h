// A push button that shows a picture (its glyph) instead of a caption. The
// glyph's lower-left pixel colour is left out, so the button face shows
// through around the picture. With the focus, Space, Return and Enter press
// it; a cancel button is also pressed by Escape anywhere in its window.
#pragma once

#include "Control.h"

#include <QImage>

namespace platform {

class PictureButtonWidget;

class PictureButton : public Control {
public:
    explicit PictureButton(Form& owner);
    ~PictureButton() override;

    void SetGlyph(const QImage& glyph);

    // Escape in the button's window presses it, as the window's way out.
    void MakeCancelButton();

    void OnClick(Handler handler);
    void Click();  // as if the player pressed it

protected:
    // A screen reader reads the button by the name it is given with
    // SetAccessibleName: the word its picture shows.
    Reading DefaultReading() const override;

private:
    friend class PictureButtonWidget;
    PictureButtonWidget* view_;
    Handler onClick_;
};

}  // namespace platform
