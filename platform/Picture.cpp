// Picture controls: drawing, transparency and clicks.
#include "Picture.h"

#include "Board.h"
#include "Error.h"
#include "FocusFrame.h"
#include "JpegImage.h"
#include "ScreenFit.h"
#include "Transparency.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace platform {

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(Picture* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setFocusPolicy(Qt::NoFocus);
    }

    void setPicture(const QImage& image)
    {
        image_ = image;
        prepare();
        update();
    }

    void setStretch(bool s)
    {
        if (s != stretch_) {
            stretch_ = s;
            scaled_ = QPixmap();
            update();
        }
    }

    void setTransparent(bool t)
    {
        if (t != transparent_) {
            transparent_ = t;
            prepare();
            update();
        }
    }

    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (shown_.isNull())
            return;
        QPainter p(this);
        if (!stretch_) {
            // At its own size in layout pixels, which on a scaled screen
            // is smaller by the screen's factor.
            if (const double scale = ScreenScale(); scale != 1.0) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.scale(scale, scale);
            }
            p.drawPixmap(0, 0, shown_);
            return;
        }
        // Keep a copy scaled to the control's size in device pixels, so that
        // repaints of an unchanged card cost a plain blit.
        const qreal dpr = devicePixelRatioF();
        const QSize target = (QSizeF(size()) * dpr).toSize();
        if (scaled_.isNull() || scaled_.size() != target) {
            scaled_ = shown_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaled_.setDevicePixelRatio(dpr);
        }
        p.drawPixmap(0, 0, scaled_);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_ = e->button() == Qt::LeftButton;
        // The player went over to the mouse: focus frames hide until a key
        // is used again.
        SetKeyboardInUse(this, false);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        if (click)
            owner_->Click();
    }

private:
    // Builds what is drawn: the picture itself, or with its lower-left
    // pixel's colour keyed out.
    void prepare()
    {
        scaled_ = QPixmap();
        if (image_.isNull()) {
            shown_ = QPixmap();
            return;
        }
        if (!transparent_) {
            shown_ = QPixmap::fromImage(image_);
            return;
        }
        shown_ = QPixmap::fromImage(KeyOutLowerLeft(image_));
    }

    Picture* owner_;
    QImage image_;
    QPixmap shown_;
    QPixmap scaled_;
    bool stretch_ = false;
    bool transparent_ = false;
    bool pressed_ = false;
};

Picture::Picture(Form& owner)
    : Control(owner, new PictureWidget(this)), view_(static_cast<PictureWidget*>(Widget()))
{
}

Picture::~Picture() = default;

void Picture::SetStretch(bool stretch) { view_->setStretch(stretch); }
void Picture::SetTransparent(bool transparent) { view_->setTransparent(transparent); }
void Picture::SetHandCursor(bool hand)
{
    if (hand)
        view_->setCursor(Qt::PointingHandCursor);
    else
        view_->unsetCursor();
}

void Picture::Assign(const JpegImage& source)
{
    view_->setPicture(source.Picture());
    pictureName_ = source.Comment();
}

void Picture::Assign(const QImage& picture)
{
    view_->setPicture(picture);
    pictureName_.clear();
}
const QImage& Picture::Image() const { return view_->image(); }

bool Picture::HasReaderFocus() const
{
    return board_ && board_->Focused() && board_->PictureOnPlace() == this;
}

Reading Picture::DefaultReading() const { return Reading{Role::Picture, {}, {}}; }

void Picture::OnClick(Handler handler) { onClick_ = std::move(handler); }

void Picture::Click()
{
    if (onClick_ && Enabled())
        RunHandler(onClick_);
}

}  // namespace platform
